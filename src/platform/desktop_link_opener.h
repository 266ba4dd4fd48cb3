// Opening links on the desktop: web addresses and store pages go to the system's opener
// (xdg-open) as one argument, never through a shell; every other scheme is refused.
#pragma once

#include <optional>
#include <string>

#include "platform/link_opener.h"

namespace th {

// What the desktop opens for a link the game asks for: http(s) addresses as they are, a store
// link market://details?id=X as the desktop store page appstream://X; nothing for the rest.
std::optional<std::string> desktopLinkFor(const std::string& url);

class DesktopLinkOpener : public LinkOpener {
public:
    // program: the opener looked up on PATH.
    explicit DesktopLinkOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
    // Starts the opener and returns at once; a refused scheme is a warning line.
    void open(const std::string& url) override;

private:
    std::string program_;
};

}  // namespace th
