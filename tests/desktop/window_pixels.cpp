// Reads the current GL window's pixels from its X server.
#include "desktop/window_pixels.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace th::test {
namespace {

// A channel's 8-bit value from a pixel and the channel's mask (any depth of 8 bits or more).
unsigned char channel(unsigned long pixel, unsigned long mask) {
    // A zero mask has no set bit, so the shift loop below would never find one to stop at.
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long bits = mask >> shift;
    // Scales the channel's full range to 0..255, and adding half the divisor rounds to nearest:
    // with a 10-bit mask, 512 gives (512 * 255 + 511) / 1023 = 128.
    return static_cast<unsigned char>((((pixel & mask) >> shift) * 255 + bits / 2) / bits);
}

}  // namespace

bool readCurrentWindow(WindowPixels& out, std::string* error) {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_SysWMinfo info;
    // SDL requires the caller to fill in the version before SDL_GetWindowWMInfo, which fails
    // otherwise.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        *error = "no X11 window is current";
        return false;
    }
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) {
        *error = "XGetImage failed";
        return false;
    }
    // Written only once the image is in hand, so a failed read leaves out untouched.
    out.width = width;
    out.height = height;
    out.rgb.resize(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // Row-major, as WindowPixels::at reads it: at width 1280, pixel (3, 2) is element
            // 2563.
            out.rgb[std::size_t(y) * std::size_t(width) + std::size_t(x)] = {channel(p, image->red_mask), channel(p, image->green_mask),
                                                                            channel(p, image->blue_mask)};
        }
    // Frees the pixel data along with the XImage structure.
    XDestroyImage(image);
    return true;
}

}  // namespace th::test
