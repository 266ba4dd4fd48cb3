// Reading the terrain parameters from terrain.json.
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/describe.h"
#include "kit/json_fields.h"
#include "kit/terrain.h"

namespace th {

using namespace kit;

// Reads every field into a TerrainParams that starts with its defaults, which are handed to the
// readers as fallbacks along with the permitted range. Nested objects get their own JsonFields and
// are checked as soon as they are read, while failures recorded on f for a wrong valleys or roads
// list are collected by the f.ok() near the end. Nothing is generated here.
std::optional<TerrainParams> Terrain::parseParams(const std::string& jsonText, std::string* error) {
    auto doc = parseJson(jsonText, error);
    if (!doc) return std::nullopt;
    JsonFields f(*doc, "terrain", error);
    if (!f.ok()) return std::nullopt;
    TerrainParams p;
    // The upper limit is the same one Terrain::decode enforces; raising it only here would produce
    // caches that are refused on every load.
    p.samples = f.integer("samples", p.samples, 16, 2049);
    p.spacing = f.number("spacing", p.spacing, 0.1f, 100.0f);
    // Read as an int, so the largest seed a file can give is 2147483647 although the field is
    // unsigned.
    p.seed = std::uint32_t(f.integer("seed", int(p.seed), 0, 2147483647));
    p.baseHeight = f.number("baseHeight", p.baseHeight, -1000, 1000);
    p.waterLevel = f.number("waterLevel", p.waterLevel, -1000, 1000);
    p.roadSmoothing = f.number("roadSmoothing", p.roadSmoothing, 0, 1000);
    p.roadClearance = f.number("roadClearance", p.roadClearance, 0, 100);
    if (const auto* hills = f.member("hills")) {
        JsonFields h(*hills, f.at("hills"), error);
        p.hillAmplitude = h.number("amplitude", p.hillAmplitude, 0, 1000);
        p.hillWavelength = h.number("wavelength", p.hillWavelength, 1, 100000);
        p.hillOctaves = h.integer("octaves", p.hillOctaves, 1, 8);
        p.hillPersistence = h.number("persistence", p.hillPersistence, 0, 1);
        // h is asked directly, because the final check asks only f.
        if (!h.ok()) return std::nullopt;
    }
    if (const auto* cliffs = f.member("cliffs")) {
        JsonFields c(*cliffs, f.at("cliffs"), error);
        p.cliffMargin = c.number("margin", p.cliffMargin, 0, 100000);
        p.cliffWidth = c.number("width", p.cliffWidth, 0.1f, 100000);
        p.cliffFloor = c.number("floor", p.cliffFloor, -1000, 1000);
        if (!c.ok()) return std::nullopt;
    }
    // Roads are drawn on the grid: a point outside it would only stretch the centre line.
    const float half = 0.5f * float(p.samples - 1) * p.spacing;
    if (const auto* valleys = f.member("valleys")) {
        if (!valleys->is_array())
            f.fail(f.at("valleys"), "expected an array");
        else if (valleys->size() > TerrainParams::kMaxValleys)
            f.fail(f.at("valleys"), "at most " + std::to_string(TerrainParams::kMaxValleys) + " valleys");
        else
            for (std::size_t i = 0; i < valleys->size(); ++i) {
                JsonFields v((*valleys)[i], f.at("valleys") + "[" + std::to_string(i) + "]", error);
                TerrainParams::Valley valley;
                // Unlike road points, valley centres may lie beyond the grid.
                valley.x = v.number("x", 0, -1e6f, 1e6f);
                valley.z = v.number("z", 0, -1e6f, 1e6f);
                valley.radius = v.number("radius", valley.radius, 0.1f, 1e6f);
                valley.depth = v.number("depth", valley.depth, -1000, 1000);
                if (!v.ok()) return std::nullopt;
                p.valleys.push_back(valley);
            }
    }
    if (const auto* roads = f.member("roads")) {
        if (!roads->is_array())
            f.fail(f.at("roads"), "expected an array");
        else if (roads->size() > TerrainParams::kMaxRoads)
            f.fail(f.at("roads"), "at most " + std::to_string(TerrainParams::kMaxRoads) + " roads");
        else
            for (std::size_t i = 0; i < roads->size(); ++i) {
                const std::string where = f.at("roads") + "[" + std::to_string(i) + "]";
                JsonFields r((*roads)[i], where, error);
                TerrainParams::Road road;
                // An unnamed road is called after its position in the list, counting from 0: the
                // third entry becomes "road2" even if the first two have names.
                road.name = r.text("name", "road" + std::to_string(i));
                road.closed = r.boolean("closed", false);
                road.halfWidth = r.number("halfWidth", road.halfWidth, 0.5f, 100);
                road.shoulder = r.number("shoulder", road.shoulder, 0.1f, 1000);
                const auto* points = r.member("points");
                // Two points are the least that make a line. Together with the limit on roads,
                // this caps a file at 16 x 256 = 4096 control points.
                if (!points || !points->is_array() || points->size() < 2 ||
                    points->size() > TerrainParams::kMaxRoadPoints)
                    r.fail(where + ".points",
                           "expected from 2 to " + std::to_string(TerrainParams::kMaxRoadPoints) + " points");
                else
                    for (std::size_t k = 0; k < points->size() && r.ok(); ++k) {
                        const std::string at = where + ".points[" + std::to_string(k) + "]";
                        auto pt = r.point((*points)[k], at);
                        if (!pt) break;
                        // With the default 256 samples 2 m apart, half is 0.5 * 255 * 2 = 255, so
                        // x and z may run from -255 to 255, edges included. samples and spacing
                        // must therefore be read before the roads.
                        if (std::fabs(pt->x) > half || std::fabs(pt->z) > half) {
                            r.fail(at, "x and z must be within the terrain, from " + formatFloat(-half) + " to " +
                                           formatFloat(half) + ", got " + (*points)[k].dump());
                            break;
                        }
                        road.points.push_back(*pt);
                    }
                if (!r.ok()) return std::nullopt;
                p.roads.push_back(std::move(road));
            }
    }
    // Catches the top-level fields and the list errors above, none of which returned at once.
    if (!f.ok()) return std::nullopt;
    // Comes last because the estimate needs all the fields, already within their ranges. Values
    // that are fine singly can be too much together: 2049 samples a side alone make about 4.2
    // million cells, against a limit of 10 million for the whole.
    if (const double work = p.generationWork(); work > TerrainParams::kMaxGenerationWork) {
        f.fail("terrain", "too much to generate: about " + std::to_string(std::llround(work / 1e6)) +
                              " million cell visits (samples, octaves, valleys, roads and their width), at most " +
                              std::to_string(std::llround(TerrainParams::kMaxGenerationWork / 1e6)) + " million");
        return std::nullopt;
    }
    return p;
}

// Generates each time it is called, without consulting the cache that loadTerrainCached keeps.
std::optional<Terrain> Terrain::load(const std::string& path, std::string* error) {
    auto text = readTextFile(path, error);
    if (!text) return std::nullopt;
    // A local string, because error may be null and the path has to be put in front of the reason.
    std::string reason;
    auto params = parseParams(*text, &reason);
    if (!params) {
        if (error) *error = path + ": " + reason;
        return std::nullopt;
    }
    return generate(*params);
}

}  // namespace th
