// Meshes on the GPU: unit shapes made in code (box, sphere, cylinder, cone, a flat sheet) and
// ground grids made from heightfield data the first time a scene shows them.
#pragma once

#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <vector>

#include "desktop/ground_grid.h"
#include "engine/render.h"

namespace th::desktop {

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    std::vector<GroundChunk> chunks;  // ground grids only (see ground_grid.h)
    Vec3 boundsMin{-0.5f, -0.5f, -0.5f}, boundsMax{0.5f, 0.5f, 0.5f};  // of its vertices, for culling
};

class MeshLibrary {
public:
    MeshLibrary() = default;
    ~MeshLibrary();
    MeshLibrary(const MeshLibrary&) = delete;
    MeshLibrary& operator=(const MeshLibrary&) = delete;

    void init();
    // The unit mesh of a shape (Heightfield excluded): it spans -0.5..0.5 on each axis.
    const GpuMesh& shape(MeshShape shape) const;
    // The ground grid for this data, built on first use. Grids of data no scene holds any more
    // are released.
    const GpuMesh& ground(const std::shared_ptr<const HeightfieldData>& data);
    // The mesh of a part list, built on first use; released when no scene holds the list.
    const GpuMesh& parts(const std::shared_ptr<const PartMesh>& data);

private:
    GpuMesh shapes_[6];
    struct Ground {
        std::weak_ptr<const HeightfieldData> data;
        GpuMesh mesh;
    };
    std::map<const HeightfieldData*, Ground> grounds_;
    struct Built {
        std::weak_ptr<const PartMesh> data;
        GpuMesh mesh;
    };
    std::map<const PartMesh*, Built> built_;
};

}  // namespace th::desktop
