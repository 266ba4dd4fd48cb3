// Finding and opening the online module (see online_module.h).
#include "engine/online_module.h"

#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "engine/log.h"

namespace th {

namespace {

// Finds the shared library, tries to open it once per process and remembers the outcome. The load
// takes the first regular file among two paths, fetches its entry point, hands over the log
// callback and accepts the returned table if the versions match. The outcome also goes into an
// atomic flag, which lets the presence check skip the disk, and the reason for a failure into a
// string under a mutex.
std::mutex failureMutex;
std::string failure;
std::atomic<int> loaded{0};  // 0 not yet, 1 loaded, -1 failed

void hostLog(LogLevel level, std::string_view text) { Log::write(level, text); }

// Beside the program (the build tree, or an install that keeps everything in one folder), then
// the installed layout, where the programs are in bin/ and libexec/trailhaul/.
std::vector<std::filesystem::path> candidates() {
    // This Linux link names the running executable whatever the working directory is. If it cannot
    // be read the list is empty, and open then reports the file as not found.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || program.empty()) return {};
    const std::filesystem::path folder = program.parent_path();
    return {folder / kOnlineModuleFile, folder / ".." / "libexec" / "trailhaul" / kOnlineModuleFile};
}

// The first file that exists decides: if it fails to load, the second path is not tried.
const OnlineApi* open(std::string& why) {
    for (const std::filesystem::path& path : candidates()) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) continue;
        // RTLD_NOW resolves the functions at once, so a missing symbol fails here with a reason
        // and not in a later call. RTLD_LOCAL keeps the module's symbols from serving libraries
        // loaded afterwards.
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* text = ::dlerror();
            why = "cannot load " + path.string() + ": " + (text ? text : "unknown error");
            return nullptr;
        }
        // Never closed: the services it made live until the process ends.
        auto entry = reinterpret_cast<TrailhaulOnlineEntry>(::dlsym(handle, kOnlineModuleEntry));
        if (!entry) {
            why = path.string() + " has no entry point " + kOnlineModuleEntry;
            return nullptr;
        }
        // Static, so the pointer given to the module stays valid after this function returns.
        static const OnlineHost host{kOnlineModuleVersion, &hostLog};
        const OnlineApi* api = entry(&host);
        if (!api || api->version != kOnlineModuleVersion) {
            why = path.string() + " is from another build (interface version " +
                  (api ? std::to_string(api->version) : std::string("none")) + ", this program speaks " +
                  std::to_string(kOnlineModuleVersion) + ")";
            return nullptr;
        }
        return api;
    }
    why = std::string(kOnlineModuleFile) + " is neither beside the program nor in ../libexec/trailhaul";
    return nullptr;
}

}  // namespace

const OnlineApi* loadOnlineModule() {
    static std::once_flag once;
    static const OnlineApi* api = nullptr;
    // Threads that arrive during the first load wait here until it ends, then read the same
    // pointer. A failure is final too, with no second attempt.
    std::call_once(once, [] {
        std::string why;
        api = open(why);
        loaded = api ? 1 : -1;
        if (api) return;
        Log::error("Online services are off (" + why + "); playing offline");
        std::lock_guard lock(failureMutex);
        failure = why;
    });
    return api;
}

bool onlineModulePresent() {
    if (const int state = loaded.load(); state != 0) return state > 0;
    for (const std::filesystem::path& path : candidates()) {
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) return true;
    }
    return false;
}

std::string onlineModuleFailure() {
    std::lock_guard lock(failureMutex);
    return failure;
}

}  // namespace th
