// Routines: their waits, starting by name, and stopping with their object.
#include <gtest/gtest.h>

#include <memory>

#include "recording_behaviour.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

// Notes each step with the frame it ran in.
Routine waits(Journal& j, Runtime& rt, std::shared_ptr<AsyncOperation> op) {
    // The journal and runtime are held by reference across every suspension, so both must outlive
    // the routine. The operation is a shared pointer taken by value, which keeps it alive while
    // the routine waits on it.
    auto at = [&](const char* what) {
        j.push_back(std::string(what) + "@" + std::to_string(rt.clock().frameCount()));
    };
    at("begin");
    co_await nextFrame();
    at("next");
    co_await WaitSeconds{0.1f};
    at("tenth");
    co_await WaitSeconds{0.5f};
    at("half");
    // Resumes later in the same frame, which is why "half" and "eof" both carry frame 37.
    co_await EndOfFrame{};
    at("eof");
    co_await WaitFor{op};
    at("done");
}

TEST(Routine, EachWaitEndsAtItsFrame) {
    Journal j;
    GameFixture fx({}, false);
    Runtime& rt = fx.rt();
    auto& probe = probeObject(rt, j, "p");
    auto op = std::make_shared<AsyncOperation>();
    // Drops what the probe recorded while being added, so the next comparison sees only the
    // routine's first entry.
    j.clear();
    probe.startRoutine(waits(j, rt, op));
    EXPECT_EQ(j, (Journal{"begin@0"})) << "the first part runs at once";
    fx.frames(42);  // the operation is still running
    // The completion is queued and runs during the next frame, number 43, where the waiting
    // routine then resumes.
    rt.mainThread().post([op] { op->complete(); });
    fx.frames(1);
    Journal steps;
    for (const auto& e : j)
        if (e.find('@') != std::string::npos) steps.push_back(e);
    // The waits of 0.1 and 0.5 seconds take 6 and 30 frames, as at 60 frames a second: 1 + 6 = 7
    // and 7 + 30 = 37.
    EXPECT_EQ(steps, (Journal{"begin@0", "next@1", "tenth@7", "half@37", "eof@37", "done@43"}));
    EXPECT_EQ(rt.routines().running(), 0u);
}

// What happens to the object of a routine that notes one tick per frame.
struct StopCase {
    const char* name;
    // Applied after two frames, when three ticks have been noted.
    std::function<void(SceneObject&, Probe&)> act;
    std::size_t ticks;  // one at the start, one per frame while it runs
    bool stops = true;
};

class RoutineStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(RoutineStop, StopsOnlyWithTheObject) {
    Journal j;
    GameFixture fx({}, false);
    auto& object = fx.rt().createObject("o");
    auto& probe = object.add<Probe>(j, "p");
    // References instead of the plain ones above, because the "destroyed" case removes the object
    // before the test tries to bring it back.
    ObjectRef objectRef = object.ref();
    Ref<Probe> probeRef = probe.ref<Probe>();
    // Ten ticks are more than the test's seven frames can use up, so a routine that is no longer
    // running was stopped and did not simply finish.
    ASSERT_TRUE(probe.startRoutine("Ticks", Arg{10}));
    fx.frames(2);
    GetParam().act(object, probe);
    fx.frames(3);
    // Coming back does not bring a stopped routine back.
    if (SceneObject* o = objectRef.get()) {
        if (o->parent()) o->parent()->setActive(true);
        o->setActive(true);
        probeRef->setEnabled(true);
    }
    fx.frames(2);
    EXPECT_EQ(only(j, "p.tick").size(), GetParam().ticks) << GetParam().name;
    EXPECT_EQ(fx.rt().routines().running(), GetParam().stops ? 0u : 1u);
}

// Starting notes tick0 and two frames add two more, giving 3 where the stop is immediate. A
// disabled behaviour keeps its routine: 1 + 2 + 3 + 2 = 8 ticks, and it is still running at the
// end.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoutineStop,
    ::testing::Values(StopCase{"deactivated", [](SceneObject& o, Probe&) { o.setActive(false); }, 3},
                      StopCase{"parent_deactivated",
                               [](SceneObject& o, Probe&) {
                                   auto& parent = o.runtime().createObject("parent");
                                   o.setParent(&parent);
                                   // The object's own active flag stays set; being under an
                                   // inactive parent is enough to stop the routine.
                                   parent.setActive(false);
                               },
                               3},
                      // Runs on in the frame of the request, stops at the frame's destruction step.
                      StopCase{"destroyed", [](SceneObject& o, Probe&) { o.destroy(); }, 4},
                      StopCase{"disabled_by_flag", [](SceneObject&, Probe& p) { p.setEnabled(false); }, 8,
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

// Deactivation does not cut off the code that is executing. The part up to the next wait
// completes, and the routine is never resumed after it.
Routine deactivateSelfThenContinue(SceneObject& object, Journal& j) {
    object.setActive(false);
    j.push_back("after-deactivate");
    co_await nextFrame();
    j.push_back("never");
}

TEST(Routine, RoutineThatDeactivatesItsOwnObjectFinishesItsPartAndStops) {
    Journal j;
    GameFixture fx({}, false);
    auto& object = fx.rt().createObject("o");
    auto& probe = object.add<Probe>(j, "p");
    probe.startRoutine(deactivateSelfThenContinue(object, j));
    fx.frames(3);
    EXPECT_EQ(only(j, "after"), (Journal{"after-deactivate"}));
    EXPECT_TRUE(only(j, "never").empty());
    EXPECT_EQ(fx.rt().routines().running(), 0u);
}

TEST(Routine, StartByNameIsRefusedForUnknownNamesAndInactiveObjects) {
    Journal j;
    GameFixture fx({}, false);
    auto& object = fx.rt().createObject("o");
    auto& probe = object.add<Probe>(j, "p");
    EXPECT_FALSE(probe.startRoutine("Nope"));
    EXPECT_EQ(fx.logCount("unknown routine Probe.Nope"), 1u);
    // The name is valid this time, so the refusal below comes from the inactive object alone.
    object.setActive(false);
    EXPECT_FALSE(probe.startRoutine("Ticks", Arg{1}));
    EXPECT_EQ(fx.rt().routines().running(), 0u);
}

Routine inner(Journal& j) {
    j.push_back("inner");
    co_await nextFrame();
    j.push_back("inner-next");
}

// The inner routine runs up to its first wait inside startRoutine, so "inner" is noted before
// "outer".
Routine outer(Probe& p, Journal& j) {
    co_await nextFrame();
    p.startRoutine(inner(j));
    j.push_back("outer");
    co_await nextFrame();
    j.push_back("outer-next");
}

TEST(Routine, RoutineStartedInsideAnotherRunsItsFirstPartAtOnce) {
    Journal j;
    GameFixture fx({}, false);
    auto& probe = probeObject(fx.rt(), j, "p");
    probe.startRoutine(outer(probe, j));
    fx.frames(3);
    Journal seen;
    for (const auto& e : j)
        if (e.rfind("p.", 0) != 0) seen.push_back(e);
    // Frame 1 gives "inner" and "outer". In frame 2 the outer routine resumes ahead of the one it
    // started, so "outer-next" comes first.
    EXPECT_EQ(seen, (Journal{"inner", "outer", "outer-next", "inner-next"}));
}

}  // namespace
}  // namespace th::test
