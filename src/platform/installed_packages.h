// Whether a game of a given package id is installed with a launchable entry on this device.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace th {

class InstalledPackages {
public:
    virtual ~InstalledPackages() = default;
    // True when installed and launchable; nothing (and the reason in error) when the check
    // itself failed.
    virtual std::optional<bool> isInstalled(const std::string& packageId, std::string* error) = 0;
};

// The desktop: a package id is installed with a launchable entry when a desktop entry
// <id>.desktop exists in $XDG_DATA_HOME/applications or an applications folder of
// $XDG_DATA_DIRS (Flatpak's exports included), is neither Hidden nor NoDisplay, and has Exec
// or DBusActivatable. The first entry found for an id hides the later ones.
class DesktopEntryPackages : public InstalledPackages {
public:
    std::optional<bool> isInstalled(const std::string& packageId, std::string* error) override;
    // The applications folders searched, in order of precedence.
    static std::vector<std::string> applicationFolders();
};

}  // namespace th
