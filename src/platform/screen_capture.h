// Writing the picture the window shows to a PNG file; provided by the desktop window, absent
// headless.
#pragma once

#include <string>

namespace th {

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // Writes the last drawn frame; false with the reason in error.
    virtual bool capture(const std::string& path, std::string* error) = 0;
};

}  // namespace th
