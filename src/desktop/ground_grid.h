// A heightfield turned into ground triangles on the CPU, once per ground: square chunks, each
// at three levels of detail (every sample, every second, every fourth) for distance.
//
// Each chunk's level has its own compact block of vertices. A software vertex stage caches the
// vertices of a draw by index, so a chunk drawn from one shared grid (rows a whole grid's width
// apart) shaded most corners several times over; in its own block each corner is shaded about
// once. A level's block also holds a skirt: its edges copied and lowered, hanging under the
// chunk where it meets another chunk, so that the gap where a fine edge meets a coarser one
// shows ground, not sky.
#pragma once

#include <vector>

#include "desktop/part_geometry.h"
#include "engine/render.h"

namespace th::desktop {

struct GroundChunk {
    static constexpr int kLevels = 3;
    // Each level's triangles (a run of the index list) and the vertex block they use.
    int firstIndex[kLevels] = {}, indexCount[kLevels] = {};
    int firstVertex[kLevels] = {}, vertexCount[kLevels] = {};
    int columns[kLevels] = {}, rows[kLevels] = {};  // each level's samples across and down
    Vec3 min, max;  // world bounds of the chunk's surface, for culling
    float spacing = 1;  // metres between the finest level's samples
};

struct GroundGeometry {
    std::vector<PartVertex> vertices;
    std::vector<unsigned> indices;
    std::vector<GroundChunk> chunks;  // row by row, kChunkCells cells a side (less at the far edges)
};

inline constexpr int kChunkCells = 32;  // grid cells per side of a chunk

// The grid centred on the origin, as the physics heightfield is, coloured by its surfaces.
GroundGeometry buildGroundGeometry(const HeightfieldData& field);

// The runs of a chunk level's index list (first index, count) that hold its cells under
// x0..x1, z0..z1 (the grid's coordinates): one run per row of cells, the skirts left out.
// Drawn, they are the same triangles the whole level draws there.
template <typename Run>
void forEachCellRow(const GroundChunk& chunk, int level, float x0, float z0, float x1, float z1, Run&& run) {
    const int columns = chunk.columns[level], rows = chunk.rows[level];
    if (columns < 2 || rows < 2) return;
    // Cell k of a level spans samples k * step to (k + 1) * step from the chunk's first; only
    // the last may be narrower, so a cell index clamped to the last one is still right.
    const float cell = chunk.spacing * float(1 << level);
    const auto clampCell = [](float at, int cells) { return at < 0 ? 0 : at >= float(cells) ? cells - 1 : int(at); };
    if (x1 < chunk.min.x || x0 > chunk.max.x || z1 < chunk.min.z || z0 > chunk.max.z) return;
    const int c0 = clampCell((x0 - chunk.min.x) / cell, columns - 1), c1 = clampCell((x1 - chunk.min.x) / cell, columns - 1);
    const int r0 = clampCell((z0 - chunk.min.z) / cell, rows - 1), r1 = clampCell((z1 - chunk.min.z) / cell, rows - 1);
    for (int r = r0; r <= r1; ++r) run(chunk.firstIndex[level] + (r * (columns - 1) + c0) * 6, (c1 - c0 + 1) * 6);
}

}  // namespace th::desktop
