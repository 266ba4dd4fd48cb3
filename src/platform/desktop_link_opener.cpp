// The desktop link opener: posix_spawnp with an argument vector, the child reaped off the
// main thread.
#include "platform/desktop_link_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/log.h"

extern char** environ;

namespace th {

namespace {

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool validPackageId(const std::string& id) {
    if (id.empty() || id.size() > 255) return false;
    for (unsigned char c : id)
        if (!(std::isalnum(c) || c == '.' || c == '_' || c == '-')) return false;
    return true;
}

}  // namespace

std::optional<std::string> desktopLinkFor(const std::string& url) {
    if (startsWith(url, "https://") || startsWith(url, "http://")) {
        // One argument for the opener: no blanks or control characters inside an address.
        for (unsigned char c : url)
            if (c <= ' ' || c == 0x7F) return std::nullopt;
        return url;
    }
    constexpr const char* kStore = "market://details?id=";
    if (startsWith(url, kStore)) {
        const std::string id = url.substr(std::strlen(kStore));
        if (validPackageId(id)) return "appstream://" + id;
    }
    return std::nullopt;
}

void DesktopLinkOpener::open(const std::string& url) {
    const std::optional<std::string> link = desktopLinkFor(url);
    if (!link) {
        Log::warning("Links: refused to open \"" + url + "\": only http(s) and store links are opened");
        return;
    }
    std::vector<char*> argv{const_cast<char*>(program_.c_str()), const_cast<char*>(link->c_str()), nullptr};
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, program_.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        Log::warning("Links: cannot start " + program_ + ": " + std::strerror(error));
        return;
    }
    // The opener may take a while (it starts a browser); it is waited for off the main thread.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
}

}  // namespace th
