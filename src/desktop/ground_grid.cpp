// Ground chunks with three levels of detail, each in its own vertex block with a skirt.
#include "desktop/ground_grid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "desktop/gl_math.h"

namespace th::desktop {
namespace {

Vec3 surfaceColor(std::uint8_t surface, float variation) {
    Vec3 c;
    switch (surface) {
        case HeightfieldData::Road: c = {0.4f, 0.3f, 0.21f}; break;
        case HeightfieldData::Rock: c = {0.43f, 0.42f, 0.41f}; break;
        case HeightfieldData::Sand: c = {0.64f, 0.56f, 0.39f}; break;
        case HeightfieldData::Dirt: c = {0.42f, 0.31f, 0.2f}; break;
        default: c = {0.2f, 0.4f, 0.12f}; break;
    }
    return c * (0.85f + 0.3f * variation);
}

// The samples a level keeps from first to last: every step-th, and always the last, so that
// chunks of any width meet their neighbours on the same line.
std::vector<int> keptSamples(int first, int last, int step) {
    std::vector<int> kept;
    for (int s = first; s < last; s += step) kept.push_back(s);
    kept.push_back(last);
    return kept;
}

class GridBuilder {
public:
    explicit GridBuilder(const HeightfieldData& field)
        : field_(field), n_(field.samples), half_(0.5f * float(field.samples - 1) * field.spacing) {}

    GroundGeometry build() {
        for (int cj = 0; cj + 1 < n_; cj += kChunkCells)
            for (int ci = 0; ci + 1 < n_; ci += kChunkCells) addChunk(ci, cj, std::min(ci + kChunkCells, n_ - 1), std::min(cj + kChunkCells, n_ - 1));
        return std::move(out_);
    }

private:
    float height(int i, int j) const {
        i = std::clamp(i, 0, n_ - 1);
        j = std::clamp(j, 0, n_ - 1);
        return field_.heights[std::size_t(j) * std::size_t(n_) + std::size_t(i)];
    }

    PartVertex vertexAt(int i, int j) const {
        const float s = field_.spacing;
        const Vec3 normal = normalized({height(i - 1, j) - height(i + 1, j), 2 * s, height(i, j - 1) - height(i, j + 1)});
        // A fixed pattern of light and dark patches so large areas do not look flat.
        const float variation = 0.5f + 0.5f * std::sin(float(i) * 0.37f + std::cos(float(j) * 0.23f) * 2.0f);
        const std::size_t at = std::size_t(j) * std::size_t(n_) + std::size_t(i);
        const std::uint8_t surface = field_.surfaces.size() == field_.heights.size() ? field_.surfaces[at] : std::uint8_t(HeightfieldData::Grass);
        const Vec3 c = surfaceColor(surface, variation);
        return {float(i) * s - half_, height(i, j), float(j) * s - half_, normal.x, normal.y, normal.z, c.x, c.y, c.z};
    }

    // How far a level's edge, straight between the samples it keeps, strays from the full grid
    // along one side of a chunk (samples from first to last along i when alongI, else along j).
    float edgeError(int fixed, int first, int last, bool alongI, int step) const {
        const auto h = [&](int s) { return alongI ? height(s, fixed) : height(fixed, s); };
        const std::vector<int> kept = keptSamples(first, last, step);
        float worst = 0;
        for (std::size_t k = 0; k + 1 < kept.size(); ++k)
            for (int s = kept[k] + 1; s < kept[k + 1]; ++s) {
                const float t = float(s - kept[k]) / float(kept[k + 1] - kept[k]);
                worst = std::max(worst, std::fabs(h(s) - (h(kept[k]) * (1 - t) + h(kept[k + 1]) * t)));
            }
        return worst;
    }

    // Two triangles, wound counter-clockwise as seen from the side `facing` points to, so that
    // the renderer can skip the ground's far sides of hills before shading them.
    void quad(unsigned a, unsigned b, unsigned c, unsigned d, Vec3 facing) {
        const auto at = [&](unsigned i) { return Vec3{out_.vertices[i].px, out_.vertices[i].py, out_.vertices[i].pz}; };
        if ((at(b) - at(a)).cross(at(c) - at(a)).dot(facing) < 0) std::swap(b, d);
        out_.indices.insert(out_.indices.end(), {a, b, c, a, c, d});
    }

    void addChunk(int ci, int cj, int ei, int ej) {
        GroundChunk chunk;
        float low = 1e30f, high = -1e30f;
        for (int j = cj; j <= ej; ++j)
            for (int i = ci; i <= ei; ++i) {
                low = std::min(low, height(i, j));
                high = std::max(high, height(i, j));
            }
        chunk.min = {float(ci) * field_.spacing - half_, low, float(cj) * field_.spacing - half_};
        chunk.max = {float(ei) * field_.spacing - half_, high, float(ej) * field_.spacing - half_};
        chunk.spacing = field_.spacing;
        // A neighbour is at most one level coarser or finer, so the gap on a shared edge is at
        // most this chunk's error there plus the coarsest level's; the skirt hangs that far.
        float worst = 0;
        for (int level = 1; level < GroundChunk::kLevels; ++level) {
            const int step = 1 << level;
            worst = std::max({worst, edgeError(cj, ci, ei, true, step), edgeError(ej, ci, ei, true, step),
                              edgeError(ci, cj, ej, false, step), edgeError(ei, cj, ej, false, step)});
        }
        const float drop = 2 * worst + 0.05f * field_.spacing;
        for (int level = 0; level < GroundChunk::kLevels; ++level) {
            const std::vector<int> columns = keptSamples(ci, ei, 1 << level), rows = keptSamples(cj, ej, 1 << level);
            const unsigned base = unsigned(out_.vertices.size());
            const unsigned width = unsigned(columns.size());
            chunk.firstVertex[level] = int(base);
            chunk.firstIndex[level] = int(out_.indices.size());
            chunk.columns[level] = int(width);
            chunk.rows[level] = int(rows.size());
            for (int j : rows)
                for (int i : columns) out_.vertices.push_back(vertexAt(i, j));
            for (unsigned r = 0; r + 1 < rows.size(); ++r)
                for (unsigned c = 0; c + 1 < width; ++c) {
                    const unsigned a = base + r * width + c;
                    quad(a, a + 1, a + 1 + width, a + width, {0, 1, 0});
                }
            // The skirt on each side that meets another chunk (none at the grid's border), facing
            // out: a gap shows where this chunk's edge is the higher one, and only from the other side.
            const unsigned rowCount = unsigned(rows.size());
            const auto skirt = [&](unsigned first, unsigned stride, unsigned count, Vec3 outwards) {
                const unsigned lowered = unsigned(out_.vertices.size());
                for (unsigned k = 0; k < count; ++k) {
                    PartVertex v = out_.vertices[first + k * stride];
                    v.py -= drop;
                    out_.vertices.push_back(v);
                }
                for (unsigned k = 0; k + 1 < count; ++k)
                    quad(first + k * stride, first + (k + 1) * stride, lowered + k + 1, lowered + k, outwards);
            };
            if (cj > 0) skirt(base, 1, width, {0, 0, -1});
            if (ej < n_ - 1) skirt(base + (rowCount - 1) * width, 1, width, {0, 0, 1});
            if (ci > 0) skirt(base, width, rowCount, {-1, 0, 0});
            if (ei < n_ - 1) skirt(base + width - 1, width, rowCount, {1, 0, 0});
            chunk.vertexCount[level] = int(out_.vertices.size() - base);
            chunk.indexCount[level] = int(out_.indices.size()) - chunk.firstIndex[level];
        }
        out_.chunks.push_back(chunk);
    }

    const HeightfieldData& field_;
    const int n_;
    const float half_;
    GroundGeometry out_;
};

}  // namespace

GroundGeometry buildGroundGeometry(const HeightfieldData& field) {
    if (field.samples < 2 || field.heights.size() != std::size_t(field.samples) * std::size_t(field.samples)) return {};
    return GridBuilder(field).build();
}

}  // namespace th::desktop
