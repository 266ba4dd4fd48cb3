// Terrain generation (value-noise hills, valleys, road corridors, edge cliffs) and sampling.
#include "kit/terrain.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "engine/log.h"
#include "kit/assets.h"
#include "kit/terrain_cache.h"

namespace th {

using namespace kit;
namespace {

constexpr float kRoadStep = 2.0f;  // metres between centre-line samples

std::uint32_t mix(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// Lattice value in [0, 1) from integer arithmetic only, so every build gives the same ground.
float lattice(std::uint32_t seed, int x, int z) {
    const std::uint32_t h =
        mix(seed ^ mix(std::uint32_t(x) * 0x9E3779B1u ^ mix(std::uint32_t(z) + 0x7F4A7C15u)));
    return float(h >> 8) / float(1u << 24);
}

float smooth(float t) { return t * t * (3.0f - 2.0f * t); }
float lerp(float a, float b, float t) { return a + (b - a) * t; }

float valueNoise(std::uint32_t seed, float x, float z) {
    const float fx = std::floor(x), fz = std::floor(z);
    const int ix = int(fx), iz = int(fz);
    const float u = smooth(x - fx), v = smooth(z - fz);
    const float a = lattice(seed, ix, iz), b = lattice(seed, ix + 1, iz);
    const float c = lattice(seed, ix, iz + 1), d = lattice(seed, ix + 1, iz + 1);
    return lerp(lerp(a, b, u), lerp(c, d, u), v);
}

// Rolling hills in -1..1.
float hills(const TerrainParams& p, float x, float z) {
    float sum = 0, norm = 0, amplitude = 1, frequency = 1.0f / std::max(p.hillWavelength, 1.0f);
    for (int octave = 0; octave < std::max(p.hillOctaves, 1); ++octave) {
        sum += amplitude *
               (valueNoise(p.seed + std::uint32_t(octave) * 1013u, x * frequency, z * frequency) * 2 - 1);
        norm += amplitude;
        amplitude *= p.hillPersistence;
        frequency *= 2.0f;
    }
    return sum / norm;
}

// Hills and valleys, before roads and cliffs.
float naturalHeight(const TerrainParams& p, float x, float z) {
    float h = p.baseHeight + p.hillAmplitude * hills(p, x, z);
    for (const auto& valley : p.valleys) {
        const float d = std::hypot(x - valley.x, z - valley.z);
        if (d < valley.radius) h -= valley.depth * smooth(1.0f - d / valley.radius);
    }
    return h;
}

// The island edge: a steep drop from the ground to the sea floor near the grid border.
float withCliffs(const TerrainParams& p, float half, float x, float z, float h) {
    const float inside = half - std::max(std::fabs(x), std::fabs(z));
    if (inside <= p.cliffMargin) return p.cliffFloor;
    if (inside < p.cliffMargin + p.cliffWidth)
        return lerp(p.cliffFloor, h, smooth((inside - p.cliffMargin) / p.cliffWidth));
    return h;
}

Vec3 catmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

// The road's smooth centre line, resampled every kRoadStep metres (y = 0).
std::vector<Vec3> centreLine(const TerrainParams::Road& road) {
    const auto& pts = road.points;
    const int n = int(pts.size());
    std::vector<Vec3> dense;
    if (n < 2) return dense;
    auto at = [&](int i) {
        if (road.closed)
            i = ((i % n) + n) % n;
        else
            i = std::clamp(i, 0, n - 1);
        return Vec3{pts[std::size_t(i)].x, 0, pts[std::size_t(i)].z};
    };
    const int segments = road.closed ? n : n - 1;
    constexpr int kSteps = 24;
    for (int s = 0; s < segments; ++s)
        for (int k = 0; k < kSteps; ++k)
            dense.push_back(catmullRom(at(s - 1), at(s), at(s + 1), at(s + 2), float(k) / kSteps));
    dense.push_back(road.closed ? at(0) : at(n - 1));

    std::vector<Vec3> out{dense.front()};
    float carried = 0;
    for (std::size_t i = 1; i < dense.size(); ++i) {
        Vec3 from = dense[i - 1];
        const Vec3 to = dense[i];
        float length = (to - from).length();
        while (carried + length >= kRoadStep) {
            const float t = (kRoadStep - carried) / length;
            from = from + (to - from) * t;
            out.push_back(from);
            length = (to - from).length();
            carried = 0;
        }
        carried += length;
    }
    if (road.closed) {
        // The last sample would sit on top of the first one.
        if (out.size() > 1 && (out.back() - out.front()).length() < 0.5f * kRoadStep) out.pop_back();
    } else if (carried > 0.25f * kRoadStep) {
        out.push_back(dense.back());
    }
    return out;
}

// Moving average over the line, three passes (closed lines wrap, open ones hold their ends).
void smoothAlong(std::vector<float>& h, bool closed, int radius) {
    const int n = int(h.size());
    std::vector<float> next(h.size());
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = 0; i < n; ++i) {
            float sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                int j = i + k;
                j = closed ? ((j % n) + n) % n : std::clamp(j, 0, n - 1);
                sum += h[std::size_t(j)];
            }
            next[std::size_t(i)] = sum / float(2 * radius + 1);
        }
        std::swap(h, next);
    }
}

// For each of m line points, the number of points to the nearest junction point (around the
// line when closed), or -1 when there is none. Two sweeps, so long roads with many junctions
// stay linear.
std::vector<int> junctionGaps(int m, bool closed, const std::vector<int>& junctions) {
    std::vector<int> gap(std::size_t(m), -1);
    if (junctions.empty()) return gap;
    constexpr int kFar = std::numeric_limits<int>::max() / 4;
    std::vector<int> best(std::size_t(m), kFar);
    for (int k : junctions) best[std::size_t(k)] = 0;
    const int rounds = closed ? 2 : 1;  // a second lap carries distances across the seam
    for (int r = 0; r < rounds; ++r) {
        for (int i = 1; i < m; ++i) best[std::size_t(i)] = std::min(best[std::size_t(i)], best[std::size_t(i - 1)] + 1);
        if (closed) best[0] = std::min(best[0], best[std::size_t(m - 1)] + 1);
        for (int i = m - 2; i >= 0; --i) best[std::size_t(i)] = std::min(best[std::size_t(i)], best[std::size_t(i + 1)] + 1);
        if (closed) best[std::size_t(m - 1)] = std::min(best[std::size_t(m - 1)], best[0] + 1);
    }
    for (int i = 0; i < m; ++i) gap[std::size_t(i)] = best[std::size_t(i)];
    return gap;
}

}  // namespace

double TerrainParams::generationWork() const {
    const double n = std::max(samples, 2), cells = n * n;
    const double step = spacing > 0 ? spacing : 1.0;
    double work = cells * (std::max(hillOctaves, 1) + double(valleys.size()) + 1);
    for (const Road& road : roads) {
        double length = 0;
        for (std::size_t i = 1; i < road.points.size(); ++i)
            length += std::hypot(road.points[i].x - road.points[i - 1].x, road.points[i].z - road.points[i - 1].z);
        if (road.closed && road.points.size() > 1)
            length += std::hypot(road.points.back().x - road.points.front().x,
                                 road.points.back().z - road.points.front().z);
        const double linePoints = length / kRoadStep + 24.0 * double(road.points.size());
        const double radius = std::max(1.0, double(roadSmoothing) / kRoadStep);
        const double box = std::min(n, (kRoadStep + 2.0 * (road.halfWidth + road.shoulder)) / step + 2.0);
        work += 3 * cells                       // the corridor's two grids and its final pass
                + linePoints * 3 * (2 * radius + 1)  // smoothing the profile
                + linePoints * box * box;            // each segment's corridor box
    }
    return work;
}

Terrain Terrain::generate(const TerrainParams& p) {
    Terrain t;
    t.samples_ = std::max(p.samples, 2);
    t.spacing_ = p.spacing > 0 ? p.spacing : 1.0f;
    t.waterLevel_ = p.waterLevel;
    const int n = t.samples_;
    const float half = t.halfExtent();
    const std::size_t count = std::size_t(n) * std::size_t(n);
    t.heights_.resize(count);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            t.heights_[std::size_t(j) * std::size_t(n) + std::size_t(i)] =
                naturalHeight(p, float(i) * t.spacing_ - half, float(j) * t.spacing_ - half);

    // Roads one after the other. A road's profile is the ground under it (earlier roads
    // included) averaged over a long window, so hills become gentle grades; where it meets an
    // earlier road it is pinned to that road's surface, so junctions have no step.
    std::vector<bool> onRoad(count, false);  // inside an earlier road's carriageway
    auto index = [&](float x, float z) {
        const int i = std::clamp(int(std::lround((x + half) / t.spacing_)), 0, n - 1);
        const int j = std::clamp(int(std::lround((z + half) / t.spacing_)), 0, n - 1);
        return std::size_t(j) * std::size_t(n) + std::size_t(i);
    };
    for (const auto& def : p.roads) {
        TerrainRoad road{def.name, def.closed, def.halfWidth, centreLine(def)};
        const int m = int(road.centreLine.size());
        if (m < 2) continue;
        std::vector<float> ground(static_cast<std::size_t>(m)), profileH;
        std::vector<int> junctions;
        for (int i = 0; i < m; ++i) {
            const Vec3 c = road.centreLine[std::size_t(i)];
            ground[std::size_t(i)] = t.height(c.x, c.z);
            if (onRoad[index(c.x, c.z)]) junctions.push_back(i);
        }
        profileH = ground;
        smoothAlong(profileH, def.closed, std::max(1, int(p.roadSmoothing / kRoadStep)));
        const float pinReach = std::max(1.5f * p.roadSmoothing, 2 * kRoadStep);
        const std::vector<int> gaps = junctionGaps(m, def.closed, junctions);
        for (int i = 0; i < m; ++i) {
            // The pin weight falls with the distance to the nearest junction.
            float w = 0;
            if (gaps[std::size_t(i)] >= 0)
                w = smooth(std::clamp(1.0f - float(gaps[std::size_t(i)]) * kRoadStep / pinReach, 0.0f, 1.0f));
            float& h = profileH[std::size_t(i)];
            h = std::max(lerp(h, ground[std::size_t(i)], w), p.waterLevel + p.roadClearance);
            road.centreLine[std::size_t(i)].y = h;
        }

        // Corridor: each sample within reach takes the height of the nearest point of the line.
        const float reach = def.halfWidth + def.shoulder;
        std::vector<float> nearest(count, std::numeric_limits<float>::max()), roadHeight(count, 0);
        const std::size_t segments = std::size_t(m) - (def.closed ? 0 : 1);
        for (std::size_t s = 0; s < segments; ++s) {
            const Vec3 a = road.centreLine[s], b = road.centreLine[(s + 1) % std::size_t(m)];
            const int i0 = std::max(0, int(std::floor((std::min(a.x, b.x) - reach + half) / t.spacing_)));
            const int i1 = std::min(n - 1, int(std::ceil((std::max(a.x, b.x) + reach + half) / t.spacing_)));
            const int j0 = std::max(0, int(std::floor((std::min(a.z, b.z) - reach + half) / t.spacing_)));
            const int j1 = std::min(n - 1, int(std::ceil((std::max(a.z, b.z) + reach + half) / t.spacing_)));
            const float dx = b.x - a.x, dz = b.z - a.z, len2 = dx * dx + dz * dz;
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i) {
                    const float x = float(i) * t.spacing_ - half, z = float(j) * t.spacing_ - half;
                    const float u =
                        len2 > 0 ? std::clamp(((x - a.x) * dx + (z - a.z) * dz) / len2, 0.0f, 1.0f) : 0.0f;
                    const float d = std::hypot(x - (a.x + dx * u), z - (a.z + dz * u));
                    const std::size_t k = std::size_t(j) * std::size_t(n) + std::size_t(i);
                    if (d < reach && d < nearest[k]) {
                        nearest[k] = d;
                        roadHeight[k] = lerp(a.y, b.y, u);
                    }
                }
        }
        for (std::size_t k = 0; k < count; ++k) {
            const float d = nearest[k];
            if (d >= reach) continue;
            float& h = t.heights_[k];
            h = d <= def.halfWidth ? roadHeight[k]
                                   : lerp(roadHeight[k], h, smooth((d - def.halfWidth) / def.shoulder));
            if (d <= def.halfWidth) onRoad[k] = true;
        }
        t.roads_.push_back(std::move(road));
    }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            float& h = t.heights_[std::size_t(j) * std::size_t(n) + std::size_t(i)];
            h = withCliffs(p, half, float(i) * t.spacing_ - half, float(j) * t.spacing_ - half, h);
        }
    t.computeRange();
    return t;
}

Terrain Terrain::flat(int samples, float spacing, float height) {
    Terrain t;
    t.samples_ = std::max(samples, 2);
    t.spacing_ = spacing > 0 ? spacing : 1.0f;
    t.waterLevel_ = height - 100.0f;
    t.heights_.assign(std::size_t(t.samples_) * std::size_t(t.samples_), height);
    t.computeRange();
    return t;
}

void Terrain::computeRange() {
    const auto [lo, hi] = std::minmax_element(heights_.begin(), heights_.end());
    minHeight_ = *lo;
    maxHeight_ = *hi;
}

bool Terrain::inBounds(float x, float z) const {
    const float half = halfExtent();
    return x >= -half && x <= half && z >= -half && z <= half;
}

float Terrain::height(float x, float z) const {
    // The clamps below let a NaN through, and it would index far outside the grid.
    if (!std::isfinite(x) || !std::isfinite(z)) return std::numeric_limits<float>::quiet_NaN();
    const float last = float(samples_ - 1);
    const float gx = std::clamp((x + halfExtent()) / spacing_, 0.0f, last);
    const float gz = std::clamp((z + halfExtent()) / spacing_, 0.0f, last);
    const int i = std::min(int(gx), samples_ - 2), j = std::min(int(gz), samples_ - 2);
    const float u = gx - float(i), v = gz - float(j);
    const float h00 = sample(i, j), h10 = sample(i + 1, j), h01 = sample(i, j + 1),
                h11 = sample(i + 1, j + 1);
    // Bullet splits each cell along the diagonal from (i+1, j) to (i, j+1).
    if (u + v <= 1.0f) return h00 + (h10 - h00) * u + (h01 - h00) * v;
    return h11 + (h01 - h11) * (1.0f - u) + (h10 - h11) * (1.0f - v);
}

Vec3 Terrain::normal(float x, float z) const {
    const float e = 0.5f * spacing_;
    const Vec3 n{height(x - e, z) - height(x + e, z), 2 * e, height(x, z - e) - height(x, z + e)};
    return n * (1.0f / n.length());
}

const TerrainRoad* Terrain::road(const std::string& name) const {
    for (const auto& r : roads_)
        if (r.name == name) return &r;
    return nullptr;
}

std::shared_ptr<const Terrain> sharedTerrain() {
    // The game reads it ahead on a thread of its own (content/asset_warm_up.h).
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    static std::string loadedFrom;
    static std::shared_ptr<const Terrain> cached;
    const std::string path = assetPath("terrain.json");
    if (cached && loadedFrom == path) return cached;
    // Generating takes about 10 ms; after the first start of a machine it is read back.
    TerrainLoad load = loadTerrainCached(path, terrainCacheFolder());
    if (load.terrain) {
        cached = std::make_shared<const Terrain>(std::move(*load.terrain));
    } else {
        Log::error("terrain: " + load.error + "; using flat ground");
        cached = std::make_shared<const Terrain>(Terrain::flat(256, 2.0f, 0.0f));
    }
    loadedFrom = path;
    return cached;
}

float terrainHeight(float x, float z) { return sharedTerrain()->height(x, z); }

}  // namespace th
