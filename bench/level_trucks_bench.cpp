// Many trucks in the level scene headless: one frame at 60 frames per second on level 1 while
// the autopilot drives the player's truck and every extra truck drives a road of its own (placed
// along the terrain's roads 25 m apart, each with its own driver). The cost per frame as the
// number of trucks grows: Bullet's step, the wheel rays, the trigger pass.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "content/game_content.h"
#include "content/level/route_autopilot.h"
#include "content/scene_names.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "kit/autopilot.h"
#include "kit/terrain.h"
#include "kit/vehicle_controller.h"
#include "level/level_controller.h"
#include "level/vehicle_spawner.h"
#include "progress/keys.h"
#include "level_one.h"

namespace {

constexpr float kTruckSpacing = 25.0f;     // metres of road between extra trucks
constexpr float kClearOfSpawn = 40.0f;     // no extra truck this close to the player's start
constexpr float kRouteAhead = 600.0f;      // road each extra truck is given to drive

struct ExtraTruck {
    th::Ref<th::VehicleController> controller;
    th::AutopilotDriver driver;
    bool reversing = false;
};

// Points along the roads, every kTruckSpacing metres, with the road ahead of each.
struct Placement {
    th::Vec3 at;
    th::Quat facing;
    std::vector<th::Waypoint> route;
};

std::vector<Placement> placements(th::Vec3 spawn, std::size_t wanted) {
    std::vector<Placement> out;
    const auto terrain = th::sharedTerrain();
    for (const auto& road : terrain->roads()) {
        const auto& line = road.centreLine;
        const std::size_t n = line.size();
        float since = kTruckSpacing;
        for (std::size_t i = 0; i + 1 < n && out.size() < wanted; ++i) {
            since += (line[i + 1] - line[i]).length();
            if (since < kTruckSpacing || (line[i] - spawn).length() < kClearOfSpawn) continue;
            std::vector<th::Waypoint> route;
            float ahead = 0;
            for (std::size_t k = i; ahead < kRouteAhead; ++k) {
                if (k + 1 >= n && !road.closed) break;
                const th::Vec3 a = line[k % n], b = line[(k + 1) % n];
                route.push_back({b});
                ahead += (b - a).length();
            }
            if (ahead < kRouteAhead * 0.5f) continue;
            since = 0;
            const th::Vec3 d = line[i + 1] - line[i];
            const float yaw = std::atan2(d.x, d.z);
            out.push_back({line[i] + th::Vec3{0, 1.2f, 0}, th::Quat::axisAngle({0, 1, 0}, yaw * 180.0f / 3.14159265f), std::move(route)});
        }
    }
    return out;
}

// Level 1 with the autopilot on the player's truck, and trucks - 1 more on the roads.
std::vector<ExtraTruck> startLevelOne(th::Runtime& rt, std::size_t trucks) {
    bench::startLevelOne(rt);
    rt.frame();  // the spawner registers itself before its first frame
    std::vector<ExtraTruck> extras;
    th::VehicleSpawner* spawner = th::VehicleSpawner::mee.get();
    const th::SceneObject* spawn = spawner ? spawner->spawnPoint.get() : nullptr;
    if (!spawner || !spawn || trucks < 2) return extras;
    for (Placement& p : placements(spawn->transform().position(), trucks - 1)) {
        th::SceneObject& truck = rt.instantiate(spawner->vehicles[0], p.at, p.facing);
        truck.setTag("Untagged");  // not the player: the level's triggers ignore it
        ExtraTruck extra;
        extra.controller = truck.get<th::VehicleController>()->ref<th::VehicleController>();
        extra.driver.setRoute(std::move(p.route));
        extras.push_back(std::move(extra));
    }
    return extras;
}

void drive(std::vector<ExtraTruck>& extras, float dt) {
    for (ExtraTruck& e : extras) {
        th::VehicleController* vc = e.controller.get();
        if (!vc) continue;
        const th::Transform& t = vc->object().transform();
        const th::DriveCommand c = e.driver.update({t.position(), t.rotation(), vc->forwardSpeedKmh() / 3.6f}, dt);
        if (c.toggleReverse) e.reversing = !e.reversing;
        const float motor = c.vertical > 0 ? (e.reversing ? -c.vertical : c.vertical) : 0.0f;
        vc->Move(motor, c.horizontal, c.vertical < 0 ? 1.0f : 0.0f);
    }
}

// FNV-1a over the exact bits of every truck's place and heading: two builds that print the same
// value drove the same frames to the last bit (a speed-up must not move a truck).
struct StateHash {
    std::uint64_t value = 14695981039346656037ull;
    void add(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int i = 0; i < 4; ++i) value = (value ^ ((bits >> (8 * i)) & 0xffu)) * 1099511628211ull;
    }
    void add(const th::VehicleController& vc) {
        const th::Transform& t = vc.object().transform();
        const th::Vec3 p = t.position();
        const th::Quat q = t.rotation();
        for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) add(f);
    }
};

// Arg: trucks in the scene, the player's included. Time is the mean frame; median_us the median;
// moving_share the share of extra trucks above 5 km/h over the frames (they really drive);
// colliders those in the trigger pass.
void BM_LevelTrucksFrame(benchmark::State& state) {
    const auto trucks = std::size_t(state.range(0));
    auto rt = bench::levelOneRuntime();
    auto extras = startLevelOne(*rt, trucks);
    if (extras.size() + 1 < trucks) state.SkipWithError("not enough road for the trucks");
    bench::FrameTimes times(state);
    double moving = 0, counted = 0;
    StateHash hash;
    for (auto _ : state) {
        drive(extras, 1.0f / 60);
        times.timeFrame(state, *rt);
        for (const ExtraTruck& e : extras)
            if (const th::VehicleController* vc = e.controller.get()) {
                moving += vc->speedKmh > 5 ? 1 : 0;
                counted += 1;
                hash.add(*vc);
            }
        if (const th::SceneObject* player = rt->findWithTag("Player"))
            if (const auto* vc = player->get<th::VehicleController>()) hash.add(*vc);
        if (bench::levelEnded()) extras = startLevelOne(*rt, trucks);
    }
    state.counters["median_us"] = times.medianMicros();
    state.counters["moving_share"] = counted > 0 ? moving / counted : 1.0;
    state.counters["colliders"] = double(rt->triggers().colliderCount());
    char label[32];
    std::snprintf(label, sizeof label, "state=%016llx", static_cast<unsigned long long>(hash.value));
    state.SetLabel(label);
}
BENCHMARK(BM_LevelTrucksFrame)->Arg(1)->Arg(10)->Arg(50)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
