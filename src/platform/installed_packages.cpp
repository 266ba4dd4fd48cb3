// Desktop entries as the desktop's installed-package test.
#include "platform/installed_packages.h"

#include "engine/user_folders.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace th {

namespace {

// Desktop file ids are reverse-DNS names; anything else (a slash, "..") could leave the folder.
bool validId(const std::string& id) {
    // The empty test must come first, since front() on an empty string is undefined.
    if (id.empty() || id.size() > 255 || id.front() == '.') return false;
    // The characters are read as unsigned because isalnum is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    for (unsigned char c : id)
        if (!(std::isalnum(c) || c == '.' || c == '_' || c == '-')) return false;
    return id.find("..") == std::string::npos;
}

// Inner blanks stay: for " a b " the ends are 1 and 3, giving the three characters "a b". A string
// of blanks alone gives an empty one.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    const auto e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

// The order matters, because isInstalled stops at the first entry it finds: the user's own folder,
// then the listed data folders, then those Flatpak folders not already listed.
std::vector<std::string> DesktopEntryPackages::applicationFolders() {
    std::vector<std::string> folders;
    const std::string dataHome = userDataFolder();
    folders.push_back(dataHome + "/applications");
    std::string dirs = environmentValue("XDG_DATA_DIRS");
    if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
    std::vector<std::string> dataDirs;
    std::size_t start = 0;
    // start may equal the size after a trailing colon; that last piece is empty and is dropped
    // below. "/a:/b" gives "/a" from 0, then "/b" from 3, where no colon is left and the loop
    // ends.
    while (start <= dirs.size()) {
        const auto colon = dirs.find(':', start);
        std::string d = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!d.empty() && d.front() == '/') dataDirs.push_back(d);
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    // Flatpak exports its apps here; sessions started outside Flatpak's profile may lack them.
    for (const std::string& exports : {dataHome + "/flatpak/exports/share", std::string("/var/lib/flatpak/exports/share")}) {
        bool listed = false;
        // Compared as paths, not as strings, so a doubled slash inside a listed folder does not
        // make it look like a different one.
        for (const std::string& d : dataDirs) listed = listed || std::filesystem::path(d) == std::filesystem::path(exports);
        if (!listed) dataDirs.push_back(exports);
    }
    for (const std::string& d : dataDirs) folders.push_back(d + "/applications");
    return folders;
}

std::optional<bool> DesktopEntryPackages::isInstalled(const std::string& packageId, std::string* error) {
    if (!validId(packageId)) return false;
    for (const std::string& folder : applicationFolders()) {
        const std::string path = folder + "/" + packageId + ".desktop";
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            // A missing file or folder just moves the search on. Any other error ends it without
            // an answer, since an entry that cannot be examined here might be the one that takes
            // precedence over later folders.
            if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
                if (error) *error = path + ": " + ec.message();
                return std::nullopt;
            }
            continue;
        }
        std::ifstream in(path);
        if (!in) {
            if (error) *error = path + ": " + std::strerror(errno);
            return std::nullopt;
        }
        bool inMainGroup = false, hidden = false, launchable = false;
        std::string line;
        while (std::getline(in, line)) {
            line = trim(line);
            if (line.empty() || line.front() == '#') continue;
            if (line.front() == '[') {
                // Each group header switches the flag anew, so an Exec line in another group, such
                // as a desktop action, does not make the entry launchable.
                inMainGroup = line == "[Desktop Entry]";
                continue;
            }
            if (!inMainGroup) continue;
            const auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = trim(line.substr(0, eq));
            const std::string value = trim(line.substr(eq + 1));
            if ((key == "Hidden" || key == "NoDisplay") && value == "true") hidden = true;
            if ((key == "Exec" && !value.empty()) || (key == "DBusActivatable" && value == "true")) launchable = true;
        }
        // getline also stops at the normal end of the file; bad() singles out a real read error,
        // after which the keys seen so far cannot be relied on.
        if (in.bad()) {
            if (error) *error = path + ": read failed";
            return std::nullopt;
        }
        // The first entry found decides even when the answer is no, so a user's entry with
        // Hidden=true masks a launchable system one.
        return !hidden && launchable;
    }
    return false;
}

}  // namespace th
