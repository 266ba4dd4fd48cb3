// Reading levels.json and resolving its road distances into world positions on the terrain.
#include "content/level/level_layout.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "kit/assets.h"
#include "kit/json_fields.h"
#include "kit/terrain.h"
#include "kit/truck_catalog.h"

namespace th::content {
namespace {

using kit::JsonFields;
using Json = nlohmann::json;

constexpr float kSampleStep = 4.0f;     // metres between route points
constexpr float kLegGap = 15.0f;        // legs must meet within this distance
constexpr float kSpawnClearance = 30.0f;  // nothing triggers this close to the spawn point
constexpr float kMaxPadStep = 1.5f;     // a pad may stand this much above or below the road
// A trigger must keep this far (flat, from its box) from the route driven before it, so it is
// met where the design puts it and not on an earlier pass or crossing.
constexpr float kEarlierPassClearance = 4.0f;
constexpr float kEarlierPassSkip = 40.0f;  // route metres just before the trigger are its approach
// Bounds on the numbers of the file. A distance along a road (the ring may be given past its
// length, it wraps) and a route's length are far above any level yet keep a route to a few
// thousand points; boxes may reach past the terrain (the sea bands do) but not without end.
constexpr double kMaxRoadDistance = 100000.0;
constexpr float kMaxRouteLength = 20000.0f;
constexpr double kMaxBoxCoordinate = 10000.0;

// A finite number within [lo, hi], read as double so that a huge value is refused before it
// could become an infinite float.
bool numberWithin(const Json& v, double lo, double hi, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    // Written as a negated range test so that NaN, which fails both comparisons, is refused as
    // well.
    if (!(d >= lo && d <= hi)) return false;
    out = float(d);
    return true;
}

float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
// Yaw in degrees with 0 along +z and 90 along +x: the direction (1, 0, 0) gives atan2(1, 0) = 90.
// Height is ignored.
float headingOf(Vec3 d) { return std::atan2(d.x, d.z) * 180.0f / kPi; }
// The flat unit vector to the right of a heading, matching headingOf: yaw 0 gives +x, yaw 90 gives
// -z. A negative factor turns it into left.
Vec3 rightOf(float yaw) {
    const float r = yaw * kPi / 180.0f;
    return {std::cos(r), 0, -std::sin(r)};
}

// A terrain road with the distance of each centre-line point.
struct RoadLine {
    const TerrainRoad* road = nullptr;
    std::vector<float> along;
    float length() const { return along.back(); }

    // Adds up flat distances, so slopes do not lengthen a road. The road is kept by pointer and
    // must outlive this object. At least two points are needed, because at() reads a segment;
    // Resolver skips shorter roads.
    explicit RoadLine(const TerrainRoad& r) : road(&r), along(r.centreLine.size(), 0.0f) {
        for (std::size_t i = 1; i < along.size(); ++i)
            along[i] = along[i - 1] + flatDistance(r.centreLine[i - 1], r.centreLine[i]);
        if (r.closed && !r.centreLine.empty()) closing = flatDistance(r.centreLine.back(), r.centreLine.front());
    }
    float closing = 0;  // a closed road's last point back to its first
    float loop() const { return length() + closing; }

    // The point at distance s. On a closed road s wraps: with 990 m of points and a closing
    // stretch of 10 m the loop is 1000 m, so 1250 becomes 250, -10 becomes 990, and 995 lies
    // halfway between the last and the first point. On an open road s is clamped to the ends.
    Vec3 at(float s) const {
        const auto& p = road->centreLine;
        if (road->closed) {
            s = std::fmod(s, loop());
            // fmod keeps the sign of s, so a negative distance needs one more loop to land in
            // range.
            if (s < 0) s += loop();
            if (s > length()) {  // on the closing stretch
                const float t = closing > 0 ? (s - length()) / closing : 0.0f;
                return p.back() + (p.front() - p.back()) * t;
            }
        }
        s = std::clamp(s, 0.0f, length());
        const auto it = std::upper_bound(along.begin(), along.end(), s);
        // upper_bound finds the first point beyond s. Keeping the index from 1 to the last point
        // makes i - 1 valid at s = 0 and uses the final segment when s equals the full length.
        const std::size_t i = std::min<std::size_t>(std::size_t(std::max<std::ptrdiff_t>(it - along.begin(), 1)), p.size() - 1);
        const float span = along[i] - along[i - 1];
        const float t = span > 0 ? (s - along[i - 1]) / span : 0.0f;
        return p[i - 1] + (p[i] - p[i - 1]) * t;
    }
};

class Resolver {
public:
    // The measured roads are built once here and never changed afterwards, so the pointers that
    // line() hands out stay valid as long as the Resolver. The terrain is held by reference and
    // must outlive it too.
    Resolver(const Terrain& terrain, std::string* error) : terrain_(terrain), error_(error) {
        for (const TerrainRoad& r : terrain.roads())
            if (r.centreLine.size() >= 2) lines_.emplace_back(r);
    }

    // Keeps the first message only, so a precise error from deep inside is not overwritten by the
    // general one of its caller. Returns false so that a caller can fail and return in one
    // statement.
    bool fail(const std::string& where, const std::string& what) {
        if (ok_ && error_) *error_ = where + ": " + what;
        ok_ = false;
        return false;
    }
    bool ok() const { return ok_; }

    const RoadLine* line(const std::string& name, const std::string& where) {
        for (const RoadLine& l : lines_)
            if (l.road->name == name) return &l;
        // The error is recorded here, so callers only have to stop on null.
        fail(where, "no road \"" + name + "\" on the terrain");
        return nullptr;
    }

    Vec3 ground(Vec3 p) const { return {p.x, terrain_.height(p.x, p.z), p.z}; }
    const Terrain& terrain() const { return terrain_; }

private:
    const Terrain& terrain_;
    std::string* error_;
    bool ok_ = true;
    std::vector<RoadLine> lines_;
};

// A box with the turn into its own frame worked out once, for asking many points' distances.
class BoxFrame {
public:
    // Holds the box by reference, so the box must outlive the frame. The footprint radius is half
    // the flat diagonal: half extents of 3 and 4 give 5, the farthest a corner can be from the
    // centre.
    explicit BoxFrame(const PlacedBox& box)
        : box_(box), toLocal_(Quat::euler(0, box.yaw, 0).inverse()),
          footprintRadius_(std::sqrt(box.halfExtents.x * box.halfExtents.x + box.halfExtents.z * box.halfExtents.z)) {}

    // Distance from a point to the box's surface (0 inside).
    float distance(Vec3 p) const {
        // In the box's own frame the sides are parallel to the axes, so each axis gives its
        // overshoot separately. With half extents (2.5, 2, 3), a local point (5.5, 0, 7)
        // overshoots by 3, 0 and 4 and is 5 m away.
        const Vec3 local = toLocal_.rotate(p - box_.center);
        const float dx = std::max(std::fabs(local.x) - box_.halfExtents.x, 0.0f);
        const float dy = std::max(std::fabs(local.y) - box_.halfExtents.y, 0.0f);
        const float dz = std::max(std::fabs(local.z) - box_.halfExtents.z, 0.0f);
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }

    // Whether the point's flat distance to the footprint is below `limit`. Points plainly
    // further than that from the centre are turned away before the rotation; the margin keeps
    // rounding from ever changing an answer.
    bool flatWithin(Vec3 p, float limit) const {
        const float dx = p.x - box_.center.x, dz = p.z - box_.center.z;
        // For half extents of 7 and 1.5 the radius is about 7.2, so with a limit of 4 points more
        // than about 12.2 m from the centre are dismissed here.
        const float reach = limit + footprintRadius_ + 1.0f;
        if (dx * dx + dz * dz > reach * reach) return false;
        // The point is put at the centre's height, so the vertical part is 0 and the distance
        // becomes a flat one.
        return distance({p.x, box_.center.y, p.z}) < limit;
    }

private:
    const PlacedBox& box_;
    Quat toLocal_;
    float footprintRadius_;
};

float distanceToBox(Vec3 p, const PlacedBox& box) { return BoxFrame(box).distance(p); }

// [x, y, z], each within [lo, hi].
std::optional<Vec3> vec3(const Json& v, const std::string& where, Resolver& r, double lo, double hi) {
    Vec3 out;
    // The size is checked before the elements are indexed, and the first bad number ends the test.
    if (!v.is_array() || v.size() != 3 || !numberWithin(v[0], lo, hi, out.x) || !numberWithin(v[1], lo, hi, out.y) ||
        !numberWithin(v[2], lo, hi, out.z)) {
        r.fail(where, "expected [x, y, z] with numbers from " + std::to_string(lo) + " to " + std::to_string(hi) +
                          ", got " + v.dump());
        return std::nullopt;
    }
    return out;
}

// Appends the sampled legs to level.road and level.roadAlong, which stay the same length. A leg
// whose from is larger than its to is driven backwards: 10 to 2 gives samples at 10, 6 and 2. On
// failure the plan may be half filled, and the caller drops it.
bool readRoute(const Json& legs, const std::string& where, Resolver& r, LevelPlan& level) {
    if (!legs.is_array() || legs.empty()) return r.fail(where, "expected a non-empty array of [road, from, to]");
    for (std::size_t k = 0; k < legs.size(); ++k) {
        const std::string at = where + "[" + std::to_string(k) + "]";
        const Json& leg = legs[k];
        if (!leg.is_array() || leg.size() != 3 || !leg[0].is_string() || !leg[1].is_number() || !leg[2].is_number())
            return r.fail(at, "expected [road, from, to]");
        const RoadLine* line = r.line(leg[0].get<std::string>(), at);
        if (!line) return false;
        float from = 0, to = 0;
        if (!numberWithin(leg[1], -kMaxRoadDistance, kMaxRoadDistance, from) ||
            !numberWithin(leg[2], -kMaxRoadDistance, kMaxRoadDistance, to))
            return r.fail(at, "distances must be from " + std::to_string(int(-kMaxRoadDistance)) + " to " +
                                  std::to_string(int(kMaxRoadDistance)) + ", got " + leg.dump());
        // A closed road is exempt because RoadLine::at wraps its distances. On an open road up to
        // a metre past the end is accepted, and at() clamps it to the last point.
        if (!line->road->closed && (from < 0 || to < 0 || from > line->length() + 1.0f || to > line->length() + 1.0f))
            return r.fail(at, "distances on road \"" + line->road->name + "\" run from 0 to " +
                                  std::to_string(int(line->length())));
        // The samples of a shorter leg would all fall under the one-metre filter below, which
        // could leave a route of one point, while pointAlong needs two.
        if (std::fabs(to - from) < 1.0f) return r.fail(at, "a leg must be at least a metre long");
        const float before = level.roadAlong.empty() ? 0.0f : level.roadAlong.back();
        // Checked before sampling, so an overlong leg adds no points.
        if (before + std::fabs(to - from) > kMaxRouteLength)
            return r.fail(at, "a route may be at most " + std::to_string(int(kMaxRouteLength)) + " m long");
        // Rounded up so that the spacing never exceeds the sample step: a 10 m leg gets 3 steps of
        // about 3.33 m. Sampling runs from 0 to steps inclusive, so both ends are visited.
        const int steps = std::max(1, int(std::ceil(std::fabs(to - from) / kSampleStep)));
        for (int i = 0; i <= steps; ++i) {
            const Vec3 p = r.ground(line->at(from + (to - from) * float(i) / float(steps)));
            if (!level.road.empty()) {
                // The gap is measured from the last point kept. At a joint, i == 0, it may be up
                // to kLegGap and then counts as route. Points less than a metre on are dropped,
                // which keeps roadAlong strictly increasing, as the binary searches and the
                // interpolation in pointAlong expect.
                const float gap = flatDistance(level.road.back(), p);
                if (i == 0 && gap > kLegGap) return r.fail(at, "does not start where the previous leg ends");
                if (gap < 1.0f) continue;
                level.roadAlong.push_back(level.roadAlong.back() + gap);
            } else {
                level.roadAlong.push_back(0);
            }
            level.road.push_back(p);
        }
    }
    // The sum of straight flat gaps between kept points, so on bends it can come out slightly
    // shorter than the road's own distance. The distances given for coins, pads and save points
    // are measured on this scale.
    level.length = level.roadAlong.back();
    return true;
}

// Route distances from a member; each within [lo, hi].
std::vector<float> distances(const Json* list, const std::string& where, float lo, float hi, Resolver& r) {
    std::vector<float> out;
    // A missing list is allowed and means none. A bad one returns what was read so far; the
    // failure stays in the Resolver, and readLevel turns it into a refusal with its final ok().
    if (!list) return out;
    if (!list->is_array()) {
        r.fail(where, "expected an array of route distances");
        return out;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& v = (*list)[i];
        float d = 0;
        if (!numberWithin(v, lo, hi, d)) {
            r.fail(where + "[" + std::to_string(i) + "]", "expected a route distance from " + std::to_string(int(lo)) +
                                                                 " to " + std::to_string(int(hi)) + ", got " + v.dump());
            return out;
        }
        out.push_back(d);
    }
    return out;
}

bool readLevel(const Json& value, const std::string& where, Resolver& r, const std::vector<PlacedBox>& failAreas,
               LevelPlan& level) {
    // The field errors go into a local string first and are passed on through r.fail, so that they
    // too obey the rule that the first error wins.
    std::string error;
    JsonFields f(value, where, &error);
    if (!f.ok()) return r.fail(where, "expected an object");
    const int number = f.integer("level", level.number, 1, 1000);
    if (!f.ok()) return r.fail(where, error);
    // The caller has set level.number from the position in the list, so a level that is out of
    // order or repeated is refused here.
    if (number != level.number) return r.fail(f.at("level"), "levels must be listed in order 1, 2, 3, ...");
    const Json* legs = f.member("legs");
    if (!legs) return r.fail(f.at("legs"), "missing");
    if (!readRoute(*legs, f.at("legs"), r, level)) return false;

    // The finish trigger stands here, short of the route's last point. Coins and save points may
    // lie up to this distance, not on the run-out behind it.
    const float end = level.length - LevelFurniture::kFinishRunout;
    const int coinScore = f.integer("coinScore", 10, 1, 100000);
    level.award = f.integer("award", level.award, 0, 100000);
    if (!f.ok()) return r.fail(where, error);
    for (float d : distances(f.member("coins"), f.at("coins"), 0, end, r)) {
        const RoutePoint p = pointAlong(level, d);
        level.coins.push_back({p.position + Vec3{0, LevelFurniture::kCoinHeight, 0}, coinScore});
    }
    for (float d : distances(f.member("savePoints"), f.at("savePoints"), 0, end, r)) {
        const RoutePoint p = pointAlong(level, d);
        SavePointPlan save;
        // Half extents are across, up and along the route, since the yaw turns the box's z axis to
        // the heading. This one is 14 m wide, 3 m deep, and reaches from 0.5 m below the road
        // point to 4.5 m above it.
        save.trigger = {"SavePoint" + std::to_string(level.savePoints.size() + 1), p.position + Vec3{0, 2.0f, 0}, p.yaw,
                        {7.0f, 2.5f, 1.5f}};
        save.respawnAt = p.position + Vec3{0, LevelFurniture::kRespawnLift, 0};
        save.yaw = p.yaw;
        save.along = d;
        level.savePoints.push_back(save);
    }
    if (const Json* refuels = f.member("refuels")) {
        const std::string at = f.at("refuels");
        if (!refuels->is_array()) return r.fail(at, "expected an array of [distance, \"left\"|\"right\"]");
        for (std::size_t i = 0; i < refuels->size(); ++i) {
            const std::string item = at + "[" + std::to_string(i) + "]";
            const Json& v = (*refuels)[i];
            float d = 0;
            if (!v.is_array() || v.size() != 2 || !numberWithin(v[0], 0, kMaxRouteLength, d) || !v[1].is_string() ||
                (v[1] != "left" && v[1] != "right"))
                return r.fail(item, "expected [distance, \"left\"|\"right\"] with a route distance, got " + v.dump());
            const float detour = LevelFurniture::kDetourHalf;
            // Measured against end rather than the full length, so the way back onto the road is
            // finished before the finish trigger.
            if (d < detour || d > end - detour)
                return r.fail(item, "a pad needs " + std::to_string(int(detour)) + " m of route on both sides");
            // The difference is signed, so a pad listed out of order gives a negative value and is
            // refused by the same test as one that is too close.
            if (!level.refuels.empty() && d - level.refuels.back().along < 2 * detour)
                return r.fail(item, "pads must be in route order and apart");
            const RoutePoint p = pointAlong(level, d);
            const float side = v[1] == "left" ? -1.0f : 1.0f;
            // Moves sideways from the road and then takes the terrain height at the new place. At
            // yaw 0, "left" shifts the pad towards -x.
            const Vec3 pad = r.ground(p.position + rightOf(p.yaw) * (side * LevelFurniture::kPadOffset));
            // The trigger box is set by the pad's ground, so a large step from the road is
            // refused: with the road at 10 m, a pad at 11.6 m fails and one at 11.4 m passes.
            if (std::fabs(pad.y - p.position.y) > kMaxPadStep || r.terrain().isWater(pad.x, pad.z))
                return r.fail(item, "the pad stands in water or too far above or below the road");
            level.refuels.push_back(
                {{"Refuel" + std::to_string(i + 1), pad + Vec3{0, 1.0f, 0}, p.yaw, {2.5f, 2.0f, 3.0f}}, d});
        }
    }
    const RoutePoint finish = pointAlong(level, end);
    level.finish = {"Finish", finish.position + Vec3{0, 2.0f, 0}, finish.yaw, {8.0f, 3.0f, 2.0f}};
    level.failAreas = failAreas;
    // Errors from the coin and save point lists were only recorded, not returned, so this is where
    // they refuse the level.
    return r.ok();
}

// The name of a trigger that the route meets before it gets there, or empty.
std::string metEarly(const LevelPlan& level) {
    // Tests the route points up to kEarlierPassSkip before the trigger: for one at 300 m, those
    // below 260 m. Nearer points are left out because the approach itself would otherwise count as
    // an earlier pass.
    auto early = [&](const PlacedBox& box, float along) {
        const BoxFrame frame(box);
        for (std::size_t i = 0; i < level.road.size() && level.roadAlong[i] < along - kEarlierPassSkip; ++i)
            if (frame.flatWithin(level.road[i], kEarlierPassClearance)) return true;
        return false;
    };
    for (const RefuelPlan& p : level.refuels)
        if (early(p.pad, p.along)) return p.pad.name;
    for (const SavePointPlan& s : level.savePoints)
        if (early(s.trigger, s.along)) return s.trigger.name;
    return early(level.finish, level.length - LevelFurniture::kFinishRunout) ? level.finish.name : std::string();
}

bool inReachOfSpawn(const LevelPlan& level, Vec3 spawn) {
    // Measured to the box's surface in three dimensions, so a large fail area is judged by its
    // nearest side and not by its centre.
    auto near = [&](const PlacedBox& b) { return distanceToBox(spawn, b) < kSpawnClearance; };
    for (const CoinPlan& c : level.coins)
        if (flatDistance(c.position, spawn) < kSpawnClearance + LevelFurniture::kCoinRadius) return true;
    // Coins are tested as circles on the flat, with their radius added to the clearance; the
    // volumes from here on go through near.
    for (const RefuelPlan& p : level.refuels)
        if (near(p.pad)) return true;
    for (const SavePointPlan& s : level.savePoints)
        if (near(s.trigger)) return true;
    for (const PlacedBox& b : level.failAreas)
        if (near(b)) return true;
    return near(level.finish);
}

}  // namespace

// Needs a route of at least two points. Distances outside it give the first or last point. With
// points at 0, 4 and 8 m, 6 lies halfway along the second segment; exactly 4 gives the middle
// point with the heading of the segment after it. The heading is that of the whole segment, so it
// changes in steps.
RoutePoint pointAlong(const LevelPlan& level, float along) {
    const auto& d = level.roadAlong;
    const auto it = std::upper_bound(d.begin(), d.end(), along);
    const std::size_t i = std::clamp<std::size_t>(std::size_t(it - d.begin()), 1, d.size() - 1);
    const float span = d[i] - d[i - 1];
    const float t = span > 0 ? std::clamp((along - d[i - 1]) / span, 0.0f, 1.0f) : 0.0f;
    const Vec3 a = level.road[i - 1], b = level.road[i];
    return {a + (b - a) * t, headingOf(b - a)};
}

// All or nothing: any failure returns nullopt and no partial layout. The spawn and the fail areas
// are read before the levels, because each level is checked against the spawn and takes a copy of
// the fail areas.
std::optional<LevelLayout> parseLevelLayout(const std::string& jsonText, const Terrain& terrain, float spawnHeight,
                                            std::string* error) {
    auto doc = kit::parseJson(jsonText, error);
    if (!doc) return std::nullopt;
    Resolver r(terrain, error);
    JsonFields f(*doc, "levels", error);
    if (!f.ok()) return std::nullopt;
    LevelLayout layout;

    const Json* spawn = f.member("spawn");
    if (!spawn || !spawn->is_object()) {
        f.fail(f.at("spawn"), "expected {\"road\": name, \"at\": distance}");
        return std::nullopt;
    }
    JsonFields sf(*spawn, f.at("spawn"), error);
    const RoadLine* line = r.line(sf.text("road", ""), f.at("spawn.road"));
    const float at = sf.number("at", 0, 0, 1e5f);
    const bool reverse = sf.boolean("reverse", false);
    // Either part may have failed, the road lookup through r or a field through sf; both have to
    // pass before line is used.
    if (!line || !sf.ok()) return std::nullopt;
    // The start heading comes from a second point 2 m further along, or 2 m back for reverse: at
    // 50 the truck faces the point at 52, or 48 when reversed.
    const Vec3 a = line->at(at), b = line->at(reverse ? at - 2.0f : at + 2.0f);
    layout.spawnAt = r.ground(a) + Vec3{0, spawnHeight, 0};
    layout.spawnYaw = headingOf(b - a);

    if (const Json* pilot = f.member("autopilot")) {
        JsonFields pf(*pilot, f.at("autopilot"), error);
        // The layout's own values are passed in as defaults, so the autopilot section can be left
        // out or given in part.
        layout.autopilot.cruiseKmh = pf.number("cruiseKmh", layout.autopilot.cruiseKmh, 5, 200);
        layout.autopilot.refuelStopSeconds = pf.number("refuelStopSeconds", layout.autopilot.refuelStopSeconds, 0, 60);
        if (!pf.ok()) return std::nullopt;
    }

    std::vector<PlacedBox> failAreas;
    if (const Json* list = f.member("failAreas"); list && list->is_array()) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            const std::string where = f.at("failAreas") + "[" + std::to_string(i) + "]";
            JsonFields af((*list)[i], where, error);
            PlacedBox box;
            box.name = af.text("name", "");
            box.yaw = af.number("yaw", 0, -360, 360);
            if (!af.ok()) return std::nullopt;
            // The member is dereferenced only after has() confirms it; a missing one becomes
            // nullopt and is reported below together with an empty name.
            const auto centre = af.has("center") ? vec3(*af.member("center"), where + ".center", r,
                                                        -kMaxBoxCoordinate, kMaxBoxCoordinate)
                                                 : std::nullopt;
            // The lower bound is above zero, so the box has some thickness on all three axes.
            const auto half = af.has("halfExtents") ? vec3(*af.member("halfExtents"), where + ".halfExtents", r,
                                                           0.01, kMaxBoxCoordinate)
                                                    : std::nullopt;
            if (box.name.empty() || !centre || !half) {
                // If vec3 already reported a bad number, that message stands, since the Resolver
                // keeps the first.
                r.fail(where, "a fail area needs a name, a center and halfExtents");
                return std::nullopt;
            }
            box.center = *centre;
            box.halfExtents = *half;
            failAreas.push_back(box);
        }
    }
    // Catches a missing member, one that is not an array and an empty array alike, as all three
    // leave the vector empty.
    if (failAreas.empty()) {
        f.fail(f.at("failAreas"), "expected a non-empty array of fail areas");
        return std::nullopt;
    }

    const Json* levels = f.member("levels");
    if (!levels || !levels->is_array() || levels->empty()) {
        f.fail(f.at("levels"), "expected a non-empty array of levels");
        return std::nullopt;
    }
    for (std::size_t i = 0; i < levels->size(); ++i) {
        const std::string where = f.at("levels") + "[" + std::to_string(i) + "]";
        LevelPlan level;
        level.number = int(i) + 1;
        if (!readLevel((*levels)[i], where, r, failAreas, level)) return std::nullopt;
        // Compared on the flat because spawnAt is lifted above the ground by the spawn height.
        if (flatDistance(level.road.front(), layout.spawnAt) > 3.0f) {
            r.fail(where + ".legs", "the route must start at the spawn point");
            return std::nullopt;
        }
        // Runs after readLevel, since it needs the whole route and the placed triggers. The
        // returned name goes into the message.
        if (const std::string name = metEarly(level); !name.empty()) {
            r.fail(where, name + " stands on the route driven before it");
            return std::nullopt;
        }
        if (inReachOfSpawn(level, layout.spawnAt)) {
            r.fail(where, "something collectable or triggering stands within " + std::to_string(int(kSpawnClearance)) +
                              " m of the spawn point");
            return std::nullopt;
        }
        layout.levels.push_back(std::move(level));
    }
    return layout;
}

// Loads once per asset path and then hands out the same layout. The lock covers the whole load, so
// a second thread waits for the result instead of parsing again. After a change of path, holders
// of the old pointer keep their layout alive.
std::shared_ptr<const LevelLayout> levelLayout() {
    // The game reads it ahead on a thread of its own (content/asset_warm_up.h).
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    static std::string loadedFrom;
    static std::shared_ptr<const LevelLayout> layout;
    const std::string path = kit::assetPath("levels.json");
    if (layout && loadedFrom == path) return layout;
    loadedFrom = path;
    float spawnHeight = 0;
    // The layout is shared by all trucks, so the spawn is lifted by the largest height in the
    // catalog.
    for (const TruckModel& truck : truckCatalog().trucks) spawnHeight = std::max(spawnHeight, truck.spawnHeight());
    std::string error;
    auto text = kit::readTextFile(path, &error);
    auto parsed = text ? parseLevelLayout(*text, *sharedTerrain(), spawnHeight, &error) : std::nullopt;
    if (parsed) {
        layout = std::make_shared<const LevelLayout>(std::move(*parsed));
    } else {
        Log::error("level layout " + path + ": " + error + "; the level scene has no levels");
        // A failed load is cached as an empty layout, so callers get a non-null pointer and the
        // file is not read and reported again on each call for the same path.
        layout = std::make_shared<const LevelLayout>();
    }
    return layout;
}

}  // namespace th::content
