// Value noise on wrapping lattices, summed over octaves (each octave's lattice divides the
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

// The random values at the corners of a cells x cells lattice that wraps (cells a power of two),
// made once so a texel costs four look-ups per octave.
struct Lattice {
    int cells;
    std::vector<float> values;
    Lattice(int cells, int seed) : cells(cells), values(std::size_t(cells) * std::size_t(cells)) {
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i) values[std::size_t(j) * std::size_t(cells) + std::size_t(i)] = hash(i, j, seed);
    }
    // Smooth value noise at u, v in 0..1.
    float at(float u, float v) const {
        const float x = u * float(cells), y = v * float(cells);
        const int x0 = int(x), y0 = int(y);
        const float fx = x - float(x0), fy = y - float(y0);
        const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        const int m = cells - 1;
        const std::size_t r0 = std::size_t(y0 & m) * std::size_t(cells), r1 = std::size_t((y0 + 1) & m) * std::size_t(cells);
        const std::size_t c0 = std::size_t(x0 & m), c1 = std::size_t((x0 + 1) & m);
        const float a = values[r0 + c0] + (values[r0 + c1] - values[r0 + c0]) * sx;
        const float b = values[r1 + c0] + (values[r1 + c1] - values[r1 + c0]) * sx;
        return a + (b - a) * sy;
    }
};

// Octaves of lattices that double their cells each time, weighted down by persistence.
class Octaves {
public:
    Octaves(int cells, int count, float persistence, int seed) {
        float weight = 1;
        for (int o = 0; o < count; ++o) {
            layers_.emplace_back(cells << o, seed + o * 31);
            weights_.push_back(weight);
            total_ += weight;
            weight *= persistence;
        }
    }
    float at(float u, float v) const {
        float sum = 0;
        for (std::size_t o = 0; o < layers_.size(); ++o) sum += layers_[o].at(u, v) * weights_[o];
        return sum / total_;
    }

private:
    std::vector<Lattice> layers_;
    std::vector<float> weights_;
    float total_ = 0;
};

std::uint8_t byte(float v) { return std::uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Stretches a noise sum (which gathers near 0.5) to use the whole range.
float spread(float v, float gain) { return 0.5f + (v - 0.5f) * gain; }

}  // namespace

std::vector<std::uint8_t> detailTexels(int size) {
    std::vector<std::uint8_t> texels(std::size_t(size) * std::size_t(size) * 4);
    const Octaves grainNoise(32, 3, 0.6f, 11), crackNoise(8, 4, 0.55f, 23), pebbleNoise(64, 2, 0.5f, 37),
        patchNoise(4, 3, 0.5f, 53), cloudNoise(4, 5, 0.52f, 71);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / float(size), v = (float(y) + 0.5f) / float(size);
            const float grain = spread(grainNoise.at(u, v), 2.2f);
            // Cracks: the folded noise is dark along its middle line.
            const float folded = std::fabs(crackNoise.at(u, v) - 0.5f) * 2.0f;
            const float pebbles = pebbleNoise.at(u, v);
            const float rock = std::min(1.0f, 0.35f + folded * 1.6f) * (0.75f + 0.5f * pebbles);
            const float patches = spread(patchNoise.at(u, v), 2.0f);
            const float cloud = cloudNoise.at(u, v);
            std::uint8_t* t = &texels[(std::size_t(y) * std::size_t(size) + std::size_t(x)) * 4];
            t[0] = byte(grain);
            t[1] = byte(rock * 0.85f);
            t[2] = byte(patches);
            // The cloud cover as the sky shows it: thin noise cut off, thick noise solid.
            const float cover = std::clamp((spread(cloud, 1.8f) - 0.42f) / (0.8f - 0.42f), 0.0f, 1.0f);
            t[3] = byte(cover * cover * (3 - 2 * cover));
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
