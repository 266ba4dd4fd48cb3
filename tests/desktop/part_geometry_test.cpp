// The part-list mesh builder: each kind of part is a closed solid whose facets face outwards, a
// part list cannot grow past the vertex bound, and the game's trucks stay within a triangle budget.
#include "desktop/part_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "content/look/truck_shapes.h"
#include "kit/json_fields.h"

namespace th::test {
namespace {

using desktop::buildPartGeometry;
using desktop::PartGeometry;

Vec3 positionOf(const PartGeometry& g, unsigned i) {
    const auto& v = g.vertices[i];
    return {v.px, v.py, v.pz};
}
Vec3 normalOf(const PartGeometry& g, unsigned i) {
    const auto& v = g.vertices[i];
    return {v.nx, v.ny, v.nz};
}

// Builds each kind of part alone and tests every corner's stored normal against a direction that
// must point out of the solid. The winding order of the indices is not looked at.
TEST(PartGeometryTest, EveryKindOfPartFacesOutwards) {
    MeshPart box;
    box.size = {2, 1, 3};
    MeshPart bevelled = box;
    bevelled.bevel = 0.2f;
    MeshPart tapered = box;
    tapered.insetX = 0.3f;
    tapered.insetFront = 0.8f;
    tapered.drop = 0.4f;
    MeshPart cylinder;
    cylinder.kind = MeshPart::Cylinder;
    cylinder.axis = 2;
    cylinder.size = {1, 1, 0.3f};
    MeshPart sphere;
    sphere.kind = MeshPart::Sphere;
    sphere.size = {1, 2, 1};
    MeshPart tyre;
    tyre.kind = MeshPart::Tyre;
    tyre.hole = 0.6f;
    tyre.lugs = 12;
    for (const MeshPart& part : {box, bevelled, tapered, cylinder, sphere, tyre}) {
        const PartGeometry g = buildPartGeometry({{part}});
        ASSERT_FALSE(g.indices.empty());
        ASSERT_EQ(g.indices.size() % 3, 0u);
        int inward = 0;
        for (std::size_t t = 0; t < g.indices.size(); t += 3) {
            const Vec3 centroid = (positionOf(g, g.indices[t]) + positionOf(g, g.indices[t + 1]) +
                                   positionOf(g, g.indices[t + 2])) *
                                  (1.0f / 3);
            // For a solid bulging around the origin, the way from the origin to a facet's centroid
            // is already outwards. A tyre is hollow: the facets of its hole face the axis, so it
            // needs another reference.
            Vec3 outward = centroid;
            if (part.kind == MeshPart::Tyre) {
                // Away from the middle of the rubber, the circle halfway between rim and tread.
                const float radial = std::hypot(centroid.y, centroid.z);
                // With hole 0.6 the rim lies at radius 0.3 and the tread at 0.5, so mid is 0.4. A
                // facet at radius 0.3 then has its outward direction towards the axis, one at 0.5
                // away from it.
                const float mid = 0.5f * (0.5f + 0.5f * part.hole);
                outward = centroid - Vec3{0, centroid.y / radial * mid, centroid.z / radial * mid};
            }
            // The small negative tolerance lets a normal at right angles to the direction pass
            // despite rounding.
            for (int k = 0; k < 3; ++k)
                inward += normalOf(g, g.indices[t + std::size_t(k)]).dot(outward) < -1e-4f ? 1 : 0;
        }
        // The box, the bevelled and the tapered part share one kind, so bevel and drop are printed
        // to tell them apart.
        EXPECT_EQ(inward, 0) << "part kind " << int(part.kind) << " bevel " << part.bevel << " drop "
                             << part.drop;
    }
}

// The upper limit leaves room for one whole sphere past the bound, 49 * 25 = 1225 vertices at 48
// sides, so the part that crosses the bound may still be finished.
TEST(PartGeometryTest, APartListStopsAtTheVertexBound) {
    MeshPart sphere;
    sphere.kind = MeshPart::Sphere;
    sphere.sides = 48;
    const PartGeometry g = buildPartGeometry({std::vector<MeshPart>(5000, sphere)});
    EXPECT_LE(g.vertices.size(), desktop::kMaxPartVertices + 49 * 25);
    // Shows that the list was long enough to reach the bound and that building did not stop early.
    EXPECT_GE(g.vertices.size(), desktop::kMaxPartVertices);
}

TEST(PartGeometryTest, TheGamesTrucksStayWithinATriangleBudget) {
    std::string error;
    const auto text = kit::readTextFile(TRAILHAUL_SOURCE_DIR "/assets/truck_shapes.json", &error);
    ASSERT_TRUE(text) << error;
    const auto file = content::look::parseTruckShapes(*text, &error);
    ASSERT_TRUE(file) << error;
    for (const auto& shape : file->trucks) {
        ASSERT_TRUE(shape);
        PartMesh body, wheel;
        for (const auto& p : shape->parts) body.parts.push_back(p.part);
        for (const auto& p : shape->wheel) wheel.parts.push_back(p.part);
        // The wheel's mesh is built once but counted for each wheel drawn, with dual rear wheels
        // adding two. A body of 3000 indices and four wheels of 1500 make 9000 / 3 = 3000
        // triangles.
        const std::size_t wheels = shape->dualRear ? 6 : 4;
        const std::size_t triangles =
            (buildPartGeometry(body).indices.size() + wheels * buildPartGeometry(wheel).indices.size()) / 3;
        EXPECT_LE(triangles, 4500u) << shape->name;
        // An EXPECT does not end the test, so the count reaches the test report even for a truck
        // over the budget.
        RecordProperty(shape->name, std::to_string(triangles));
    }
}

}  // namespace
}  // namespace th::test
