// What the X server shows of the window the GL context draws into, read back through Xlib
// (kept out of the tests' own files: Xlib's macros clash with gtest's names).
#pragma once

#include <array>
#include <string>
#include <vector>

namespace th::test {

struct WindowPixels {
    int width = 0, height = 0;
    std::vector<std::array<unsigned char, 3>> rgb;  // rows top first
    const std::array<unsigned char, 3>& at(int x, int y) const { return rgb[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// The current GL window's pixels on its X server; false with the reason in error.
bool readCurrentWindow(WindowPixels& out, std::string* error);

}  // namespace th::test
