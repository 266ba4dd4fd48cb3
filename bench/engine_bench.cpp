// What the frame budget depends on in the engine: per-frame dispatch, delayed calls, routine
// resumption and the trigger pass.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "engine/collider.h"
#include "engine/describe.h"
#include "engine/physics.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"

namespace th {
namespace {

class Ticker : public Behaviour {
    TH_BEHAVIOUR(Ticker)
   public:
    static void describe(TypeBuilder<Ticker>& b) { b.op("Tick", &Ticker::Tick); }
    void Tick() { ++ticks; }
    void onUpdate() override { ++ticks; }
    Routine Forever() {
        for (;;) {
            ++ticks;
            co_await nextFrame();
        }
    }
    std::uint64_t ticks = 0;
};

class Zone : public Behaviour {
    TH_BEHAVIOUR(Zone)
   public:
    void onTriggerEnter(Collider&) override { ++entered; }
    int entered = 0;
};

std::unique_ptr<Runtime> makeRuntime() { return std::make_unique<Runtime>(PrefsStore::inMemory()); }

// Whole frames with N behaviours that each take the every-frame call; reported per behaviour.
void BM_EveryFrameDispatch(benchmark::State& state) {
    const auto count = state.range(0);
    auto rt = makeRuntime();
    for (std::int64_t i = 0; i < count; ++i) rt->createObject("t").add<Ticker>();
    rt->frame();  // before-first-frame calls out of the way
    for (auto _ : state) rt->frame();
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["per_behaviour"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EveryFrameDispatch)->Arg(10)->Arg(1'000)->Arg(10'000)->Arg(100'000);

// One delayed call scheduled by name and fired, with 100 000 others pending later.
void BM_DelayedCallScheduleAndFire(benchmark::State& state) {
    auto rt = makeRuntime();
    auto& ticker = rt->createObject("t").add<Ticker>();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> later(1000.0f, 2000.0f);
    for (int i = 0; i < 100'000; ++i) ticker.invoke("Tick", later(random));
    DelayedCalls& calls = rt->delayedCalls();
    const Nanos now = rt->clock().scaledNow();
    for (auto _ : state) {
        ticker.invoke("Tick", 0.0f);
        calls.fireDue(now);
    }
    if (calls.pending() != 100'000 || ticker.ticks != std::uint64_t(state.iterations()))
        state.SkipWithError("calls lost");
}
BENCHMARK(BM_DelayedCallScheduleAndFire);

// One routine waiting for the next frame, resumed once per routine step.
void BM_RoutineResume(benchmark::State& state) {
    auto rt = makeRuntime();
    auto& ticker = rt->createObject("t").add<Ticker>();
    ticker.startRoutine(ticker.Forever());
    RoutineScheduler& routines = rt->routines();
    std::int64_t frame = rt->clock().frameCount();
    for (auto _ : state) routines.resumeDue(0, ++frame);
    if (ticker.ticks != std::uint64_t(state.iterations()) + 1) state.SkipWithError("routine not resumed");
}
BENCHMARK(BM_RoutineResume);

// One trigger pass: a moving body's collider against 500 trigger volumes on a grid, driving along
// a row so that it enters one now and then.
void BM_TriggerPass500(benchmark::State& state) {
    auto rt = makeRuntime();
    for (int i = 0; i < 500; ++i) {
        auto& zone = rt->createObject("zone");
        zone.transform().setPosition({float(i % 25) * 8.0f, 0, float(i / 25) * 8.0f});
        Collider::box(zone, {1.5f, 1.5f, 1.5f}, true);
        zone.add<Zone>();
    }
    auto& truck = rt->createObject("truck");
    truck.add<RigidBody>().setKinematic(true);
    Collider::sphere(truck, 1.0f);
    TriggerPass& triggers = rt->triggers();
    float x = 0;
    for (auto _ : state) {
        x = x > 200.0f ? 0.0f : x + 0.25f;
        truck.transform().setPosition({x, 0, 0});
        triggers.run();
    }
    state.SetLabel("500 volumes");
}
BENCHMARK(BM_TriggerPass500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace th
