#include "support/child_environment.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

extern char** environ;

namespace th::test {

namespace {

struct UserFolder {
    const char* variable;
    const char* folder;  // under the user root; nullptr: not a folder
};

// The session bus lives in the runtime folder; an address there that nothing listens on makes
// libnotify and `systemctl --user` fail as they do on a machine without a desktop session.
constexpr std::array<UserFolder, 6> kUserFolders{{
    {"XDG_CONFIG_HOME", "config"},
    {"XDG_DATA_HOME", "data"},
    {"XDG_STATE_HOME", "state"},
    {"XDG_CACHE_HOME", "cache"},
    {"XDG_RUNTIME_DIR", "runtime"},
    {"DBUS_SESSION_BUS_ADDRESS", nullptr},
}};

std::optional<std::string> current(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// The values the test program started with, taken before any test runs.
const std::array<std::optional<std::string>, kUserFolders.size()> kStartValues = [] {
    std::array<std::optional<std::string>, kUserFolders.size()> values;
    for (std::size_t i = 0; i < kUserFolders.size(); ++i) values[i] = current(kUserFolders[i].variable);
    return values;
}();

std::string nameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

ChildEnvironment::ChildEnvironment(const std::filesystem::path& userRoot, const std::vector<std::string>& overrides) {
    std::vector<std::string> replaced;
    for (const std::string& entry : overrides) replaced.push_back(nameOf(entry));
    for (std::size_t i = 0; i < kUserFolders.size(); ++i) {
        const UserFolder& f = kUserFolders[i];
        const std::optional<std::string> now = current(f.variable);
        // A value the test program set (a test's setenv) stays; an unset one does not count.
        const bool setByTest = now && now != kStartValues[i];
        if (setByTest || std::find(replaced.begin(), replaced.end(), f.variable) != replaced.end()) continue;
        std::string value;
        if (f.folder) {
            const std::filesystem::path folder = userRoot / f.folder;
            std::filesystem::create_directories(folder);
            value = folder.string();
        } else {
            value = "unix:path=" + (userRoot / "runtime" / "bus").string();
        }
        replaced.push_back(f.variable);
        entries_.push_back(std::string(f.variable) + "=" + value);
    }
    // The runtime folder must be private to its user (the base-directory convention).
    std::error_code ignored;
    std::filesystem::permissions(userRoot / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ignored);
    for (const std::string& entry : overrides) entries_.push_back(entry);
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (std::find(replaced.begin(), replaced.end(), nameOf(entry)) == replaced.end()) entries_.push_back(entry);
    }
    for (std::string& entry : entries_) pointers_.push_back(entry.data());
    pointers_.push_back(nullptr);
}

std::string ChildEnvironment::value(const std::string& name) const {
    for (const std::string& entry : entries_)
        if (nameOf(entry) == name) return entry.substr(name.size() + 1);
    return {};
}

}  // namespace th::test
