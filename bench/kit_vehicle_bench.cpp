// One physics step of one truck on the game's 256 x 256 terrain, as the engine runs it: the
// vehicle controller's step (engine, brakes, steering), the Bullet world step and the trigger
// pass. Frames run at 50 per second, so every frame is exactly one physics step; the frame's
// other moments (engine sound pitch, wheel visuals) are included and small.
#include <benchmark/benchmark.h>

#include "engine/physics.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "kit/assets.h"
#include "kit/bullet_world.h"
#include "kit/terrain.h"
#include "kit/truck_catalog.h"
#include "kit/vehicle_controller.h"

namespace {

void BM_TruckPhysicsStep(benchmark::State& state) {
    th::kit::setAssetsDir(TRAILHAUL_SOURCE_DIR "/assets");
    th::Runtime rt(th::PrefsStore::inMemory());
    rt.clock().setFixedFrameRate(50);
    th::registerKitTypes();
    auto terrain = th::sharedTerrain();
    rt.setPhysics(std::make_unique<th::BulletWorld>(terrain));
    const auto& model = th::truckCatalog().trucks[0];
    const th::Vec3 start{40, terrain->height(40, 0) + model.spawnHeight(), 0};
    th::SceneObject& truck = rt.instantiate(th::truckTemplate(0), start, {});
    auto* controller = truck.get<th::VehicleController>();
    // Circling over the hills at part throttle; put back at the start now and then.
    controller->Move(0.7f, 0.3f, 0);
    rt.runFrames(100);
    std::int64_t steps = 0;
    for (auto _ : state) {
        rt.frame();
        if (++steps % 5000 == 0) {
            state.PauseTiming();
            truck.get<th::RigidBody>()->teleport(start, {});
            state.ResumeTiming();
        }
    }
    state.counters["speed_kmh"] = controller->speedKmh;
    state.counters["wheels_on_ground"] = controller->wheelsOnGround();
    state.counters["physics_steps"] = double(th::BulletWorld::of(rt)->stepCount());
}
BENCHMARK(BM_TruckPhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace
