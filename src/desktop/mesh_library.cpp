// The unit shapes made in code, part lists and ground grids built on the CPU, uploaded once.
#include "desktop/mesh_library.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "desktop/gl_math.h"
#include "desktop/ground_grid.h"
#include "desktop/part_geometry.h"

namespace th::desktop {
namespace {

// Position, normal and colour per vertex; shapes are white and take their colour from the draw.
struct Vertex {
    // Nine tightly packed floats, 36 bytes in all. The attribute loop in upload() works out its
    // offsets from this order, so any change to the fields must be matched there.
    float px, py, pz, nx, ny, nz, r, g, b;
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<unsigned> indices;
    void vertex(Vec3 p, Vec3 n, Vec3 c = {1, 1, 1}) { vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, c.x, c.y, c.z}); }
    // The four corners must run round the outline, because the split follows the a-c diagonal;
    // swapping two of them would fold the quad over itself.
    void quad(unsigned a, unsigned b, unsigned c, unsigned d) { indices.insert(indices.end(), {a, b, c, a, c, d}); }
};

// Needs a current GL context. The caller owns the returned handles and frees them with release().
// Empty data gives an index count of 0 and leaves the default bounds of -0.5..0.5.
GpuMesh upload(const MeshData& data) {
    GpuMesh mesh;
    glGenVertexArrays(1, &mesh.vao);
    glBindVertexArray(mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(Vertex)), data.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &mesh.ibo);
    // The vertex array records this binding, so it has to be made while mesh.vao is bound. Drawing
    // then needs only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(unsigned)), data.indices.data(), GL_STATIC_DRAW);
    for (GLuint attribute = 0; attribute < 3; ++attribute) {
        glEnableVertexAttribArray(attribute);
        // Three floats per attribute: position at byte 0, normal at 12, colour at 24. The call
        // also captures the buffer bound to GL_ARRAY_BUFFER.
        glVertexAttribPointer(attribute, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(std::uintptr_t(attribute * 3 * sizeof(float))));
    }
    glBindVertexArray(0);
    mesh.indexCount = GLsizei(data.indices.size());
    if (!data.vertices.empty()) {
        // Starts from a real vertex rather than the default unit box, which would otherwise stay
        // inside the bounds of a mesh lying far from the origin.
        mesh.boundsMin = mesh.boundsMax = {data.vertices[0].px, data.vertices[0].py, data.vertices[0].pz};
        for (const Vertex& v : data.vertices) {
            mesh.boundsMin = {std::min(mesh.boundsMin.x, v.px), std::min(mesh.boundsMin.y, v.py), std::min(mesh.boundsMin.z, v.pz)};
            mesh.boundsMax = {std::max(mesh.boundsMax.x, v.px), std::max(mesh.boundsMax.y, v.py), std::max(mesh.boundsMax.z, v.pz)};
        }
    }
    return mesh;
}

void release(GpuMesh& mesh) {
    if (mesh.vao) glDeleteVertexArrays(1, &mesh.vao);
    if (mesh.vbo) glDeleteBuffers(1, &mesh.vbo);
    if (mesh.ibo) glDeleteBuffers(1, &mesh.ibo);
    // Zeroes the handles, so releasing the same mesh twice does nothing the second time.
    mesh = {};
}

MeshData box() {
    MeshData d;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        // Picks an axis at right angles to the normal: x for the top and bottom, y for the sides.
        // With v = n x u, the corners run counter-clockwise seen from outside. For n = (1, 0, 0),
        // v is +z and the first corner is (0.5, -0.5, -0.5).
        const Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        const Vec3 v = n.cross(u);
        const unsigned base = unsigned(d.vertices.size());
        // Faces share no vertices, 24 in all, so each keeps its own flat normal.
        for (auto [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
            d.vertex((n + u * float(a) + v * float(b)) * 0.5f, n);
        d.quad(base, base + 1, base + 2, base + 3);
    }
    return d;
}

MeshData sphere(int slices = 16, int stacks = 10) {
    MeshData d;
    for (int s = 0; s <= stacks; ++s) {
        const float phi = kPi * float(s) / float(stacks);
        // Runs to slices inclusive: the last column repeats the first one's position, so the quads
        // need no wrap-around at the seam.
        for (int i = 0; i <= slices; ++i) {
            const float theta = 2 * kPi * float(i) / float(slices);
            const Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            d.vertex(n * 0.5f, n);
        }
    }
    for (int s = 0; s < stacks; ++s)
        for (int i = 0; i < slices; ++i) {
            // A row holds slices + 1 vertices. With 16 slices, s = 2 and i = 3 give a = 37, and b
            // = 54 directly below it.
            const unsigned a = unsigned(s * (slices + 1) + i), b = a + unsigned(slices + 1);
            d.quad(a, a + 1, b + 1, b);
        }
    return d;
}

// Radius 0.5 at the bottom (y = -0.5), topRadius at the top; with caps.
MeshData tube(float topRadius, int slices = 20) {
    MeshData d;
    const float slope = 0.5f - topRadius;  // radius lost over the unit height
    for (int i = 0; i <= slices; ++i) {
        const float t = 2 * kPi * float(i) / float(slices);
        const float c = std::cos(t), s = std::sin(t);
        // The side falls in by slope over a height of 1, so (c, slope, s) is perpendicular to it.
        // A cylinder has slope 0 and level normals; a cone has 0.5 and normals that tilt upwards.
        const Vec3 n = normalized({c, slope, s});
        d.vertex({c * 0.5f, -0.5f, s * 0.5f}, n);
        d.vertex({c * topRadius, 0.5f, s * topRadius}, n);
    }
    for (int i = 0; i < slices; ++i) {
        // The ring alternates bottom and top vertices, so column i starts at 2 * i and its
        // right-hand neighbour at a + 2.
        const unsigned a = unsigned(2 * i);
        d.quad(a, a + 2, a + 3, a + 1);
    }
    for (float y : {-0.5f, 0.5f}) {
        const float r = y < 0 ? 0.5f : topRadius;
        // A cone's top radius is 0, so it gets no top cap.
        if (r <= 0) continue;
        const unsigned centre = unsigned(d.vertices.size());
        // Caps repeat the rim positions because their normals point straight up or down, unlike
        // those of the side.
        d.vertex({0, y, 0}, {0, y * 2, 0});
        for (int i = 0; i <= slices; ++i) {
            const float t = 2 * kPi * float(i) / float(slices);
            d.vertex({std::cos(t) * r, y, std::sin(t) * r}, {0, y * 2, 0});
        }
        for (int i = 0; i < slices; ++i) d.indices.insert(d.indices.end(), {centre, centre + 1 + unsigned(i), centre + 2 + unsigned(i)});
    }
    return d;
}

MeshData sheet() {
    MeshData d;
    for (auto [x, z] : {std::pair{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}) d.vertex({x, 0, z}, {0, 1, 0});
    d.quad(0, 1, 2, 3);
    return d;
}

}  // namespace

// The GL context must still be current here, since the handles are deleted through it. Slots that
// were never filled hold zeros and are skipped.
MeshLibrary::~MeshLibrary() {
    for (auto& mesh : shapes_) release(mesh);
    for (auto& [key, ground] : grounds_) release(ground.mesh);
    for (auto& [key, built] : built_) release(built.mesh);
}

// Call once with a GL context current, before shape() is used. A second call would overwrite the
// handles without deleting them.
void MeshLibrary::init() {
    shapes_[int(MeshShape::Box)] = upload(box());
    shapes_[int(MeshShape::Sphere)] = upload(sphere());
    shapes_[int(MeshShape::Cylinder)] = upload(tube(0.5f));
    shapes_[int(MeshShape::Cone)] = upload(tube(0.0f));
    shapes_[int(MeshShape::Water)] = upload(sheet());
}

const GpuMesh& MeshLibrary::shape(MeshShape shape) const { return shapes_[int(shape)]; }

const GpuMesh& MeshLibrary::ground(const std::shared_ptr<const HeightfieldData>& data) {
    // Expired grids go before the lookup. The key is a bare address, which a new heightfield may
    // reuse, so a hit found afterwards belongs to data that is still alive.
    for (auto it = grounds_.begin(); it != grounds_.end();) {
        if (it->second.data.expired()) {
            release(it->second.mesh);
            it = grounds_.erase(it);
        } else {
            ++it;
        }
    }
    auto it = grounds_.find(data.get());
    if (it != grounds_.end()) return it->second.mesh;
    GroundGeometry geometry = buildGroundGeometry(*data);
    MeshData d;
    d.vertices.reserve(geometry.vertices.size());
    for (const PartVertex& v : geometry.vertices) d.vertices.push_back({v.px, v.py, v.pz, v.nx, v.ny, v.nz, v.r, v.g, v.b});
    d.indices = std::move(geometry.indices);
    GpuMesh mesh = upload(d);
    mesh.chunks = std::move(geometry.chunks);
    // Only a weak reference is kept, so the cache does not prolong the data's life. Map entries
    // stay put when others are added, so the returned reference holds until this entry is erased.
    return grounds_.emplace(data.get(), Ground{data, std::move(mesh)}).first->second.mesh;
}

const GpuMesh& MeshLibrary::parts(const std::shared_ptr<const PartMesh>& data) {
    auto it = built_.find(data.get());
    // The same address may come back for a new list once the old one is gone.
    if (it != built_.end() && it->second.data.expired()) {
        release(it->second.mesh);
        built_.erase(it);
        it = built_.end();
    }
    if (it != built_.end()) return it->second.mesh;
    // The full sweep runs only when a new list is about to be built, which keeps a hit down to one
    // lookup. Expired meshes therefore stay on the GPU until the next miss.
    for (auto old = built_.begin(); old != built_.end();) {
        if (old->second.data.expired()) {
            release(old->second.mesh);
            old = built_.erase(old);
        } else {
            ++old;
        }
    }
    const PartGeometry geometry = buildPartGeometry(*data);
    MeshData d;
    d.vertices.reserve(geometry.vertices.size());
    for (const PartVertex& v : geometry.vertices) d.vertices.push_back({v.px, v.py, v.pz, v.nx, v.ny, v.nz, v.r, v.g, v.b});
    d.indices = geometry.indices;
    return built_.emplace(data.get(), Built{data, upload(d)}).first->second.mesh;
}

}  // namespace th::desktop
