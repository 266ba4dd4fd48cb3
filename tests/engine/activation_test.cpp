// Activation in the hierarchy: creation, enable and disable calls, and the enabled flag.
#include <gtest/gtest.h>

#include "recording_behaviour.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

// The child is active itself from the start, but only its parent's activation makes it live, so
// c.create and the first c.enable both come from that one call. After that, calls follow changes
// of the combined state: switching the child off while the parent is already off records nothing,
// and neither does switching the parent back on while the child is off.
TEST(Activation, CreationOnceThenEnableAndDisableWithEveryChange) {
    Journal j;
    GameFixture fx({}, false);
    auto& parent = fx.rt().createObject("parent");
    parent.setActive(false);
    auto& child = parent.createChild("child");
    child.add<Probe>(j, "c");
    EXPECT_TRUE(j.empty()) << "nothing happens under an inactive parent";

    parent.setActive(true);
    child.setActive(false);
    child.setActive(true);
    parent.setActive(false);
    child.setActive(false);
    parent.setActive(true);  // child still inactive itself: no call
    child.setActive(true);
    EXPECT_EQ(j, (Journal{"c.create", "c.enable", "c.disable", "c.enable", "c.disable", "c.enable"}));
    EXPECT_TRUE(child.activeInHierarchy());
}

TEST(Activation, CreationCallSeesTheWholeSubtreeActive) {
    Journal j;
    GameFixture fx({}, false);
    auto& root = fx.rt().createObject("root");
    root.setActive(false);
    auto& leaf = root.createChild("mid").createChild("leaf");
    // The probe sits on the root, two levels above the leaf, so a runtime that activated objects
    // one by one on the way down would run this creation call while the leaf was still inactive.
    auto& probe = root.add<Probe>(j, "root");
    bool leafActive = false;
    probe.on("create", [&] { leafActive = leaf.activeInHierarchy(); });
    root.setActive(true);
    EXPECT_TRUE(leafActive);
}

TEST(Activation, BehaviourDisabledByFlagGetsCreationButNoOtherCalls) {
    Journal j;
    GameFixture fx({}, false);
    // The step is shorter than a frame. At 60 frames per second the three disabled frames cover
    // 0.05 s, five whole steps, and the fourth ends near 0.0667 s, which adds only the step at
    // 0.06 s. That is why the journal below holds a single p.fixed.
    fx.rt().clock().setFixedStep(secondsToNanos(0.01));
    auto& object = fx.rt().createObject("o");
    object.setActive(false);
    auto& probe = object.add<Probe>(j, "p");
    probe.setEnabled(false);
    object.setActive(true);
    fx.frames(3);
    EXPECT_EQ(j, (Journal{"p.create"}));
    EXPECT_FALSE(probe.isActiveAndEnabled());

    // p.start belongs to the first frame after enabling, not to creation: the three frames run
    // while the flag was off must not have used it up.
    probe.setEnabled(true);
    fx.frames(1);
    EXPECT_EQ(j, (Journal{"p.create", "p.enable", "p.start", "p.fixed", "p.update", "p.late", "p.gui"}));
    j.clear();
    probe.setEnabled(false);
    fx.frames(2);
    EXPECT_EQ(j, (Journal{"p.disable"}));
}

TEST(Activation, BehaviourWithoutPerFrameMomentsStaysOffTheDispatchLists) {
    Journal j;
    GameFixture fx({}, false);
    auto& quiet = fx.rt().createObject("q").add<Quiet>();
    EXPECT_EQ(quiet.declaredMoments(), 0);
    auto& probe = fx.rt().createObject("p").add<Probe>(j, "p");
    // The mask names per-frame moments only; the creation, enable and disable calls that Probe
    // also records have no bit in it.
    EXPECT_EQ(probe.declaredMoments(), kMomentUpdate | kMomentFixedUpdate | kMomentLateUpdate | kMomentGui);
}

TEST(Activation, SubtreeMovedUnderALiveParentGoesLiveWhole) {
    Journal j;
    GameFixture fx([&](Runtime& rt) {
        rt.addScene("S", 0, [&](Runtime& r) {
            auto& keeper = r.createObject("keeper");
            // The keeper has to outlive scene S, because the build of T looks it up by path and
            // needs a live parent there.
            r.keepAcrossLoads(keeper);
        });
        rt.addScene("T", 1, [&](Runtime& r) {
            // Built objects are not live yet; moving them under a live survivor makes them live.
            auto& a = r.createObject("a");
            a.createChild("b").createChild("c").add<Probe>(j, "c");
            // The calls run inside setParent, three levels down, so the journal has c.create and
            // c.enable ahead of "built".
            a.setParent(r.findPath("keeper"));
            j.push_back("built");
        });
    });
    fx.loadNow("T");
    EXPECT_EQ(j, (Journal{"c.create", "c.enable", "built"}));
    ASSERT_NE(fx.find("keeper/a/b/c"), nullptr);
    EXPECT_TRUE(fx.find("keeper/a/b/c")->activeInHierarchy());
}

TEST(Activation, RootMadeDuringASceneBuildWaitsForTheBuildToFinish) {
    Journal j;
    GameFixture fx([&](Runtime& rt) {
        rt.addScene("S", 0, [&](Runtime& r) {
            auto& holder = r.createObject("holder");
            auto& loose = holder.createChild("loose");
            loose.add<Probe>(j, "loose");
            // Detaching makes the object a root but not a live one. Its calls must come after
            // "built", unlike those of an object moved under a live parent.
            loose.setParent(nullptr);
            j.push_back("built");
        });
    });
    EXPECT_EQ(j, (Journal{"built", "loose.create", "loose.enable"}));
    EXPECT_NE(fx.find("loose"), nullptr);
}

// Accepting the move would close a loop a, b, c, a that no root leads to. The refusal must leave
// the old tree whole, with a still a root and c still found by its path, and log one warning.
TEST(Activation, ParentingUnderOwnDescendantIsRefused) {
    GameFixture fx({}, false);
    auto& a = fx.rt().createObject("a");
    auto& c = a.createChild("b").createChild("c");
    a.setParent(&c);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(fx.find("a/b/c"), &c);
    EXPECT_EQ(fx.logCount("own descendant"), 1u);
}

}  // namespace
}  // namespace th::test
