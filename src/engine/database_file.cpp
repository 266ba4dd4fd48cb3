// Moving a damaged database file aside (see database_file.h).
#include "engine/database_file.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/log.h"

namespace th {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSiblings[] = {"-wal", "-shm", "-journal"};

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

}  // namespace

void prepareSqlite() {
    // A no-op (SQLITE_MISUSE) when something in the process used SQLite first.
    [[maybe_unused]] static const int configured = sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
}

bool fileEntryPresent(const std::string& path) {
    std::error_code ec;
    // symlink_status looks at the link itself instead of following it, which is how a dangling
    // link counts as present.
    return fs::exists(fs::symlink_status(path, ec));
}

bool holdsNothing(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // file_size follows links, so a dangling one gives an error here although something stands at
    // path; the second look keeps that from counting as empty.
    return ec ? !fileEntryPresent(path) : size == 0;
}

bool moveDatabaseAside(const std::string& path, std::string_view owner, std::string& target, std::string& error) {
    const std::string base = path + ".broken-" + timestamp();
    target = base;
    // A second move within the same second finds the name taken and gets "-2", a third "-3". A
    // leftover -wal also rules a name out, since a POSIX rename would replace it silently.
    for (int n = 2; fileEntryPresent(target) || fileEntryPresent(target + "-wal"); ++n)
        target = base + "-" + std::to_string(n);
    std::error_code ec;
    // The main file goes first: when this fails, the journals still stand beside it and nothing
    // has moved.
    fs::rename(path, target, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    for (const char* suffix : kSiblings) {
        if (!fileEntryPresent(path + suffix)) continue;
        // The suffix follows the new name because SQLite looks for its journals there.
        fs::rename(path + suffix, target + suffix, ec);
        if (ec) Log::warning(std::string(owner) + ": could not move " + path + suffix + " aside: " + ec.message());
    }
    return true;
}

}  // namespace th
