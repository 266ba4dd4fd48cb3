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
    Vec3 min, max;  // world bounds of the chunk's surface, for culling
};

struct GroundGeometry {
    std::vector<PartVertex> vertices;
    std::vector<unsigned> indices;
    std::vector<GroundChunk> chunks;  // row by row, kChunkCells cells a side (less at the far edges)
};

inline constexpr int kChunkCells = 32;  // grid cells per side of a chunk

// The grid centred on the origin, as the physics heightfield is, coloured by its surfaces.
GroundGeometry buildGroundGeometry(const HeightfieldData& field);

}  // namespace th::desktop
