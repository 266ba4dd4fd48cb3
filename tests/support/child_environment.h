// The environment a game or console child process runs in.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace th::test {

// The test process's environment, with the per-user folders moved into userRoot: the XDG base
// directories (settings, store, reminder timers under config/systemd/user, caches), the runtime
// folder and the session bus address. So a child finds no settings of the developer's, installs
// no timer with the developer's systemd manager, shows nothing on the developer's desktop and
// writes nothing into the real home folder. A variable the test sets itself is kept: one named
// in overrides ("NAME=VALUE", which also adds or replaces other variables), or one the test
// process set with setenv to a value other than the one it started with.
class ChildEnvironment {
public:
    ChildEnvironment(const std::filesystem::path& userRoot, const std::vector<std::string>& overrides = {});
    ChildEnvironment(const ChildEnvironment&) = delete;
    ChildEnvironment& operator=(const ChildEnvironment&) = delete;

    // For execve; built before fork, so the child only reads it.
    char* const* envp() const { return pointers_.data(); }
    // The value a variable has in this environment, or "" when it has none.
    std::string value(const std::string& name) const;

private:
    std::vector<std::string> entries_;
    std::vector<char*> pointers_;
};

}  // namespace th::test
