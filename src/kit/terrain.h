// The off-road terrain every level shares: a height grid generated from a few parameters, with
// smooth roads for long drives, lakes below the water level and cliffs down to the sea at the edge.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace th {

struct TerrainParams {
    struct Valley {
        float x = 0, z = 0;
        float radius = 40;  // where the dip fades out
        float depth = 10;   // at the centre
    };
    struct Road {
        std::string name;
        bool closed = false;
        float halfWidth = 4.5f;    // flat carriageway on each side of the centre line
        float shoulder = 10.0f;    // band over which the road blends back into the ground
        std::vector<Vec3> points;  // control points (x, z; y ignored), joined by a smooth spline
    };

    // Bounds on what a file may ask for, so a hostile or mistyped file cannot make generation
    // run for minutes or take gigabytes.
    static constexpr std::size_t kMaxRoads = 16;
    static constexpr std::size_t kMaxRoadPoints = 256;
    static constexpr std::size_t kMaxValleys = 64;
    // Roughly the grid-cell visits generation takes; a file asking for more than
    // kMaxGenerationWork is refused (the game's terrain takes about 1.9 million).
    double generationWork() const;
    static constexpr double kMaxGenerationWork = 1e7;

    int samples = 256;     // height samples per side; the grid is samples x samples
    float spacing = 2.0f;  // metres between samples
    std::uint32_t seed = 1;
    float baseHeight = 12.0f;
    float hillAmplitude = 6.0f;    // peak deviation of the rolling hills from baseHeight
    float hillWavelength = 90.0f;  // metres across one hill of the coarsest octave
    int hillOctaves = 4;
    float hillPersistence = 0.45f;  // amplitude ratio between octaves
    std::vector<Valley> valleys;
    float waterLevel = 4.0f;
    float cliffMargin = 20.0f;    // sea band inside the grid edge (out of bounds)
    float cliffWidth = 8.0f;      // horizontal run of the cliff face
    float cliffFloor = -6.0f;     // sea floor height
    float roadSmoothing = 40.0f;  // metres: radius of the moving average that keeps road grades gentle
    float roadClearance = 1.5f;   // roads stay at least this far above the water
    std::vector<Road> roads;
};

// A road after generation: its centre line sampled every couple of metres, y on the road surface.
struct TerrainRoad {
    std::string name;
    bool closed = false;
    float halfWidth = 4.5f;
    std::vector<Vec3> centreLine;
};

class Terrain {
   public:
    static Terrain generate(const TerrainParams& params);
    static Terrain flat(int samples, float spacing, float height);
    // Reads parameters from a JSON file; nullopt (and the reason in error) when it cannot.
    static std::optional<Terrain> load(const std::string& path, std::string* error = nullptr);
    static std::optional<TerrainParams> parseParams(const std::string& jsonText,
                                                    std::string* error = nullptr);

    int samples() const { return samples_; }
    float spacing() const { return spacing_; }
    // The grid is centred on the world origin: x and z run from -halfExtent() to +halfExtent().
    float halfExtent() const { return 0.5f * float(samples_ - 1) * spacing_; }
    bool inBounds(float x, float z) const;
    // Ground height on the same two triangles per cell that the physics heightfield uses, so a
    // truck placed at this height rests on the surface. Outside the grid the edge height is used.
    // A non-finite position has no height: the answer is NaN.
    float height(float x, float z) const;
    Vec3 normal(float x, float z) const;
    float waterLevel() const { return waterLevel_; }
    bool isWater(float x, float z) const { return height(x, z) < waterLevel_; }
    float minHeight() const { return minHeight_; }
    float maxHeight() const { return maxHeight_; }
    // Row-major heights: sample (i along x, j along z) is heights()[j * samples() + i].
    const std::vector<float>& heights() const { return heights_; }
    float sample(int i, int j) const {
        return heights_[std::size_t(j) * std::size_t(samples_) + std::size_t(i)];
    }
    const std::vector<TerrainRoad>& roads() const { return roads_; }
    const TerrainRoad* road(const std::string& name) const;

    // The generated terrain as bytes and back, exactly (kit/terrain_cache.cpp keeps them). decode
    // refuses bytes that do not describe a terrain (wrong sizes, counts out of bounds).
    std::string encode() const;
    static std::optional<Terrain> decode(std::string_view bytes);

   private:
    void computeRange();

    int samples_ = 2;
    float spacing_ = 1.0f;
    float waterLevel_ = 0.0f;
    float minHeight_ = 0, maxHeight_ = 0;
    std::vector<float> heights_;
    std::vector<TerrainRoad> roads_;
};

// The terrain of the game, read once from assetPath("terrain.json"). A missing or bad file is
// logged as an error and a flat 256 x 256 ground is used instead, so levels still load.
std::shared_ptr<const Terrain> sharedTerrain();
// Ground height of the shared terrain: what content and the level designer place things on.
float terrainHeight(float x, float z);

}  // namespace th
