// Ground surfaces from the terrain: sand at the shore, rock on slopes, roads from the route data.
#include "content/look/ground_look.h"

#include <algorithm>
#include <cmath>

#include "kit/terrain.h"

namespace th::content::look {
namespace {

constexpr float kSandAboveWater = 1.2f;  // metres of beach above the water line
constexpr float kRockSlope = 0.8f;       // normal.y below this is rock
constexpr float kKerb = 0.8f;            // road colour reaches this far past the carriageway

void paintRoads(const Terrain& terrain, HeightfieldData& data) {
    const int n = data.samples;
    const float half = terrain.halfExtent();
    for (const TerrainRoad& road : terrain.roads()) {
        const float reach = road.halfWidth + kKerb;
        const float reach2 = reach * reach;
        const int cells = int(std::ceil(reach / data.spacing));
        for (const Vec3& p : road.centreLine) {
            const int ci = int(std::lround((p.x + half) / data.spacing));
            const int cj = int(std::lround((p.z + half) / data.spacing));
            for (int j = std::max(0, cj - cells); j <= std::min(n - 1, cj + cells); ++j) {
                for (int i = std::max(0, ci - cells); i <= std::min(n - 1, ci + cells); ++i) {
                    const float dx = float(i) * data.spacing - half - p.x;
                    const float dz = float(j) * data.spacing - half - p.z;
                    if (dx * dx + dz * dz <= reach2) data.surfaces[std::size_t(j) * std::size_t(n) + std::size_t(i)] = HeightfieldData::Road;
                }
            }
        }
    }
}

}  // namespace

std::shared_ptr<const HeightfieldData> groundData(const Terrain& terrain) {
    auto data = std::make_shared<HeightfieldData>();
    data->samples = terrain.samples();
    data->spacing = terrain.spacing();
    data->heights = terrain.heights();
    data->surfaces.assign(data->heights.size(), HeightfieldData::Grass);
    const float half = terrain.halfExtent();
    for (int j = 0; j < data->samples; ++j) {
        for (int i = 0; i < data->samples; ++i) {
            const float x = float(i) * data->spacing - half, z = float(j) * data->spacing - half;
            const std::size_t k = std::size_t(j) * std::size_t(data->samples) + std::size_t(i);
            if (data->heights[k] < terrain.waterLevel() + kSandAboveWater) data->surfaces[k] = HeightfieldData::Sand;
            else if (terrain.normal(x, z).y < kRockSlope) data->surfaces[k] = HeightfieldData::Rock;
        }
    }
    paintRoads(terrain, *data);
    return data;
}

}  // namespace th::content::look
