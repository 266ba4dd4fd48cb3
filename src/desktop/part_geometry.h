// A part list (render.h's PartMesh) turned into triangles on the CPU, once per mesh: boxes
// (plain, bevelled, tapered), cylinders, tyres with tread and spheres, each placed by its own
// transform and coloured by its own colour. The mesh library uploads the result.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/render.h"

namespace th::desktop {

// The same layout as every mesh the library draws: position, normal, colour.
struct PartVertex {
    float px, py, pz, nx, ny, nz, r, g, b;
};

struct PartGeometry {
    std::vector<PartVertex> vertices;
    std::vector<unsigned> indices;
};

// Parts past kMaxPartVertices of output are left out, so a bad list cannot make a huge mesh.
inline constexpr std::size_t kMaxPartVertices = 1 << 16;
PartGeometry buildPartGeometry(const PartMesh& mesh);

}  // namespace th::desktop
