// Value noise on a wrapping lattice, summed over octaves (each octave's lattice divides the
// texture's size, so every layer tiles).
#include "desktop/detail_texture.h"

#include <algorithm>
#include <cmath>

namespace th::desktop {
namespace {

float hash(int x, int y, int seed) {
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + std::uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xffffff) / float(0xffffff);
}

// Smooth value noise with `cells` lattice cells across the tile, at u, v in 0..1.
float valueNoise(float u, float v, int cells, int seed) {
    const float x = u * float(cells), y = v * float(cells);
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - float(x0), fy = y - float(y0);
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    auto at = [&](int i, int j) { return hash(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed); };
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

float octaves(float u, float v, int cells, int count, float persistence, int seed) {
    float sum = 0, weight = 1, total = 0;
    for (int o = 0; o < count; ++o) {
        sum += valueNoise(u, v, cells << o, seed + o * 31) * weight;
        total += weight;
        weight *= persistence;
    }
    return sum / total;
}

std::uint8_t byte(float v) { return std::uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Stretches a noise sum (which gathers near 0.5) to use the whole range.
float spread(float v, float gain) { return 0.5f + (v - 0.5f) * gain; }

}  // namespace

std::vector<std::uint8_t> detailTexels(int size) {
    std::vector<std::uint8_t> texels(std::size_t(size) * std::size_t(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / float(size), v = (float(y) + 0.5f) / float(size);
            const float grain = spread(octaves(u, v, 32, 3, 0.6f, 11), 2.2f);
            // Cracks: the folded noise is dark along its middle line.
            const float folded = std::fabs(octaves(u, v, 8, 4, 0.55f, 23) - 0.5f) * 2.0f;
            const float pebbles = octaves(u, v, 64, 2, 0.5f, 37);
            const float rock = std::min(1.0f, 0.35f + folded * 1.6f) * (0.75f + 0.5f * pebbles);
            const float patches = spread(octaves(u, v, 4, 3, 0.5f, 53), 2.0f);
            const float cloud = octaves(u, v, 4, 5, 0.52f, 71);
            std::uint8_t* t = &texels[(std::size_t(y) * std::size_t(size) + std::size_t(x)) * 4];
            t[0] = byte(grain);
            t[1] = byte(rock * 0.85f);
            t[2] = byte(patches);
            t[3] = byte(spread(cloud, 1.8f));
        }
    return texels;
}

GLuint makeDetailTexture(int size) {
    const std::vector<std::uint8_t> texels = detailTexels(size);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (!texture) return 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    // Nearest between mip levels: a software rasteriser pays for the second level per pixel.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

}  // namespace th::desktop
