// Ground surfaces from the terrain: sand at the shore, rock on steep slopes, bare dirt on the
// slopes below them and in patches, roads from the route data with a worn verge.
#include "content/look/ground_look.h"

#include <algorithm>
#include <cmath>

#include "kit/terrain.h"

namespace th::content::look {
namespace {

constexpr float kSandAboveWater = 1.2f;  // metres of beach above the water line
constexpr float kRockSlope = 0.85f;      // normal.y below this is rock
constexpr float kDirtSlope = 0.94f;      // and below this bare dirt
constexpr float kRockyHeight = 8.5f;     // metres above the water where hilltops turn rocky
constexpr float kKerb = 0.8f;            // road colour reaches this far past the carriageway
constexpr float kVerge = 2.5f;           // then worn dirt this much further

// Soft patches of bare soil in the grass: a fixed sum of waves, above the threshold.
bool dirtPatch(float x, float z) {
    const float v = std::sin(x * 0.045f + std::sin(z * 0.031f) * 2.1f) + std::sin(z * 0.052f - x * 0.017f + 1.3f) +
                    0.5f * std::sin((x + z) * 0.11f);
    return v > 1.55f;
}

// Outcrops on the high ground: where another fixed sum of waves is high.
bool rockOutcrop(float x, float z, float heightAboveWater) {
    const float v = std::sin(x * 0.083f + std::cos(z * 0.047f) * 1.7f) + std::sin(z * 0.071f + x * 0.029f) +
                    0.6f * std::sin((x - z) * 0.19f);
    return v > 2.1f - (heightAboveWater - kRockyHeight) * 0.35f;
}

void paintRoads(const Terrain& terrain, HeightfieldData& data) {
    const int n = data.samples;
    const float half = terrain.halfExtent();
    for (const TerrainRoad& road : terrain.roads()) {
        const float road2 = (road.halfWidth + kKerb) * (road.halfWidth + kKerb);
        const float reach = road.halfWidth + kKerb + kVerge;
        const float reach2 = reach * reach;
        const int cells = int(std::ceil(reach / data.spacing));
        for (const Vec3& p : road.centreLine) {
            const int ci = int(std::lround((p.x + half) / data.spacing));
            const int cj = int(std::lround((p.z + half) / data.spacing));
            for (int j = std::max(0, cj - cells); j <= std::min(n - 1, cj + cells); ++j) {
                for (int i = std::max(0, ci - cells); i <= std::min(n - 1, ci + cells); ++i) {
                    const float dx = float(i) * data.spacing - half - p.x;
                    const float dz = float(j) * data.spacing - half - p.z;
                    const float d2 = dx * dx + dz * dz;
                    auto& surface = data.surfaces[std::size_t(j) * std::size_t(n) + std::size_t(i)];
                    if (d2 <= road2) surface = HeightfieldData::Road;
                    else if (d2 <= reach2 && surface != HeightfieldData::Road && surface != HeightfieldData::Sand)
                        surface = HeightfieldData::Dirt;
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
            else if (const float up = terrain.normal(x, z).y;
                     up < kRockSlope || rockOutcrop(x, z, data->heights[k] - terrain.waterLevel()))
                data->surfaces[k] = HeightfieldData::Rock;
            else if (up < kDirtSlope || dirtPatch(x, z)) data->surfaces[k] = HeightfieldData::Dirt;
        }
    }
    paintRoads(terrain, *data);
    return data;
}

}  // namespace th::content::look
