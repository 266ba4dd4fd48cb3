// Reading a PNG and measuring regions of it.
#include "desktop/picture.h"

#include <stb_image.h>

#include <cmath>
#include <vector>

namespace th::test {

Picture Picture::load(const std::string& path) {
    Picture p;
    int channels = 0;
    // The last argument asks for three channels whatever the file holds, which the index
    // arithmetic in the other methods relies on; channels only receives the file's own count.
    unsigned char* data = stbi_load(path.c_str(), &p.width_, &p.height_, &channels, 3);
    if (!data) return {};
    p.pixels_.assign(data, data + std::size_t(p.width_) * std::size_t(p.height_) * 3);
    stbi_image_free(data);
    return p;
}

// x and y must lie inside the picture, as the index is not checked. In a picture 10 wide, (2, 1)
// starts at byte (10 + 2) * 3 = 36.
Rgb Picture::at(int x, int y) const {
    const std::size_t i = (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 3;
    return {double(pixels_[i]), double(pixels_[i + 1]), double(pixels_[i + 2])};
}

// Bounds are cut to whole pixels and the far side is left out: 0.25 to 0.5 of 1280 columns is 320
// to 639, so adjoining regions share no pixel. An empty region gives black.
Rgb Picture::mean(double x0, double y0, double x1, double y1) const {
    Rgb sum;
    long n = 0;
    for (int y = int(y0 * height_); y < int(y1 * height_); ++y)
        for (int x = int(x0 * width_); x < int(x1 * width_); ++x) {
            const Rgb c = at(x, y);
            sum.r += c.r;
            sum.g += c.g;
            sum.b += c.b;
            ++n;
        }
    if (n) sum = {sum.r / double(n), sum.g / double(n), sum.b / double(n)};
    return sum;
}

double Picture::fraction(double x0, double y0, double x1, double y1, const std::function<bool(const Rgb&)>& test) const {
    long hits = 0, n = 0;
    for (int y = int(y0 * height_); y < int(y1 * height_); ++y)
        for (int x = int(x0 * width_); x < int(x1 * width_); ++x, ++n) hits += test(at(x, y)) ? 1 : 0;
    return n ? double(hits) / double(n) : 0.0;
}

// Flood fill with its own stack, in coordinates relative to the region. Pixels outside are never
// tested, so a block that runs on past the border shows up as touching the edge.
int Picture::blocks(double x0, double y0, double x1, double y1, const std::function<bool(const Rgb&)>& test,
                    int minPixels) const {
    const int ax = int(x0 * width_), ay = int(y0 * height_), bx = int(x1 * width_), by = int(y1 * height_);
    const int w = bx - ax, h = by - ay;
    std::vector<char> seen(std::size_t(w) * std::size_t(h), 0);
    int count = 0;
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (seen[std::size_t(y) * std::size_t(w) + std::size_t(x)] || !test(at(ax + x, ay + y))) continue;
            int pixels = 0;
            bool edge = false;
            stack.assign(1, {x, y});
            // Marked when pushed, not when popped; otherwise several neighbours could push the
            // same pixel and it would be counted more than once.
            seen[std::size_t(y) * std::size_t(w) + std::size_t(x)] = 1;
            while (!stack.empty()) {
                auto [cx, cy] = stack.back();
                stack.pop_back();
                ++pixels;
                // The fill goes on after meeting the edge, so that the whole block is marked seen.
                // Stopping here would let its remainder be found again and counted as a block of
                // its own.
                if (cx == 0 || cy == 0 || cx == w - 1 || cy == h - 1) edge = true;
                // Only the four sides connect: pixels that meet at a corner belong to separate
                // blocks.
                const int next[4][2] = {{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}};
                for (const auto& n : next) {
                    if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h) continue;
                    const std::size_t k = std::size_t(n[1]) * std::size_t(w) + std::size_t(n[0]);
                    if (seen[k] || !test(at(ax + n[0], ay + n[1]))) continue;
                    seen[k] = 1;
                    stack.push_back({n[0], n[1]});
                }
            }
            if (pixels >= minPixels && !edge) ++count;
        }
    return count;
}

// The average runs over channel values, not pixels: one channel off by 30 everywhere gives 10. Two
// empty pictures also differ by 255.
double Picture::difference(const Picture& other) const {
    if (other.width_ != width_ || other.height_ != height_ || pixels_.empty()) return 255;
    double sum = 0;
    for (std::size_t i = 0; i < pixels_.size(); ++i) sum += std::fabs(double(pixels_[i]) - double(other.pixels_[i]));
    return sum / double(pixels_.size());
}

}  // namespace th::test
