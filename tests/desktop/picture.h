// A PNG written by the game, read back for measurements: mean colour of a region, how many
// pixels match, and solid blocks of a colour.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace th::test {

struct Rgb {
    double r = 0, g = 0, b = 0;
    double luminance() const { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
};

class Picture {
public:
    // Empty (width 0) when the file cannot be read.
    static Picture load(const std::string& path);

    int width() const { return width_; }
    int height() const { return height_; }
    Rgb at(int x, int y) const;
    // Regions are fractions of the picture: x0, y0, x1, y1 in 0..1, y downwards.
    Rgb mean(double x0, double y0, double x1, double y1) const;
    double fraction(double x0, double y0, double x1, double y1, const std::function<bool(const Rgb&)>& test) const;
    // Connected blocks of matching pixels of at least minPixels, inside the region and not
    // touching its edge.
    int blocks(double x0, double y0, double x1, double y1, const std::function<bool(const Rgb&)>& test, int minPixels) const;
    // Mean absolute difference per channel, 0..255; pictures of different sizes differ by 255.
    double difference(const Picture& other) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<unsigned char> pixels_;  // RGB rows, top first
};

}  // namespace th::test
