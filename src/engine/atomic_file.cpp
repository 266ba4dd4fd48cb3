// Atomic replacement and bounded reading of small files (see atomic_file.h).
#include "engine/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace th {
namespace {

namespace fs = std::filesystem;

std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* why) {
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        if (why) *why = "cannot make " + folder.string() + ": " + error.message();
        return false;
    }
    // A name of its own per write, so two writers never share a temporary file.
    std::random_device entropy;
    const std::string temporary = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(entropy());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (why) *why = errnoText("cannot create " + temporary);
        return false;
    }
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const std::string writeError = written ? "" : errnoText("cannot write " + temporary);
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        if (why) *why = written ? errnoText("cannot rename " + temporary) : writeError;
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk only with the folder's entry.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

std::optional<std::string> readSmallFile(const std::string& path, std::size_t maxBytes, std::string* why) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; regular files ignore it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (why) *why = errno == ENOENT ? "missing" : errnoText("cannot open " + path);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (why) *why = path + " is not a regular file";
        ::close(fd);
        return std::nullopt;
    }
    if (std::size_t(info.st_size) > maxBytes) {
        if (why) *why = path + " is larger than " + std::to_string(maxBytes) + " bytes";
        ::close(fd);
        return std::nullopt;
    }
    // Read straight into the result, sized from fstat plus one byte (which shows the end, or a
    // file that grew since), so a large file's bytes land once instead of being appended in
    // pieces to a string that grows and copies them again.
    std::string bytes(std::size_t(info.st_size) + 1, '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
        const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (why) *why = errnoText("cannot read " + path);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        used += std::size_t(n);
        // The file may have grown since fstat.
        if (used > maxBytes) {
            if (why) *why = path + " is larger than " + std::to_string(maxBytes) + " bytes";
            ::close(fd);
            return std::nullopt;
        }
    }
    bytes.resize(used);
    ::close(fd);
    return bytes;
}

}  // namespace th
