// Deferred destruction: finds skip at once, calls and release at the frame's destruction step.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "recording_behaviour.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

class Registered : public Behaviour {
    TH_BEHAVIOUR(Registered)
   public:
    static void describe(TypeBuilder<Registered>& b) {
        // The static outlives any one runtime, so the type supplies a function that empties it.
        // Declaring the field makes it readable by name through the registry.
        b.staticField("instance", &Registered::instance).statics([] { Registered::instance = {}; });
    }
    static Ref<Registered> instance;
    int hits = 0;
    // The newest instance takes the place over; nothing here clears it on destruction, since the
    // reference itself reads as empty once its target is gone.
    void onCreate() override { instance = ref<Registered>(); }
};
Ref<Registered> Registered::instance;

// Reaches the registered instance every frame, as game code does.
class Caller : public Behaviour {
    TH_BEHAVIOUR(Caller)
   public:
    int missed = 0;
    void onUpdate() override {
        // The reference is looked up afresh in each update and tested before use, because the
        // target may have been destroyed since the last frame.
        if (auto* r = Registered::instance.get()) {
            ++r->hits;
        } else {
            ++missed;
            Log::warning("Caller: no Registered instance");
        }
    }
};

TEST(Destruction, MarkedObjectLeavesFindsAtOnceAndGoesAtTheDestructionStep) {
    Journal j;
    GameFixture fx({}, false);
    Runtime& rt = fx.rt();
    auto& root = rt.createObject("root");
    root.setTag("Player");
    auto& rootProbe = root.add<Probe>(j, "root");
    auto& child = root.createChild("child");
    auto& childProbe = child.add<Probe>(j, "child");
    // Taken while the objects exist: after the destruction step the plain C++ references must not
    // be touched, and only these can tell that the targets are gone.
    ObjectRef rootRef = root.ref(), childRef = child.ref();
    Ref<Probe> rootProbeRef = rootProbe.ref<Probe>(), childProbeRef = childProbe.ref<Probe>();
    auto& other = probeObject(rt, j, "other");
    fx.frames(1);
    j.clear();

    // Destroying from inside an update shows the gap between marking and release: finds skip the
    // tree for the rest of the frame, while its objects still exist.
    other.on("update", [&] {
        root.destroy();
        EXPECT_TRUE(root.markedForDestruction());
        EXPECT_TRUE(child.markedForDestruction());
        EXPECT_EQ(rt.findByName("root"), nullptr);
        EXPECT_EQ(rt.findWithTag("Player"), nullptr);
        EXPECT_EQ(rt.findPath("root/child"), nullptr);
        // The root's and child's probes were created earlier and would otherwise match first.
        EXPECT_EQ(rt.findObjectOfType<Probe>(), &other);
        EXPECT_TRUE(rootRef) << "still there until the destruction step";
        root.destroy();  // a second request changes nothing
    });
    fx.frames(1);
    Journal ofTree;
    for (const auto& e : j)
        if (e.rfind("root.", 0) == 0 || e.rfind("child.", 0) == 0) ofTree.push_back(e);
    // Marking does not cut the frame short: the late and gui calls still arrive. At the
    // destruction step the whole tree is disabled first, then destroyed, parent before child, and
    // once only despite the second request.
    EXPECT_EQ(ofTree, (Journal{"root.fixed", "child.fixed", "root.update", "child.update", "root.late",
                               "child.late", "root.gui", "child.gui", "root.disable", "child.disable",
                               "root.destroy", "child.destroy"}));
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(rootProbeRef.get(), nullptr);
    EXPECT_EQ(childProbeRef.get(), nullptr);
}

// The first object got its disable call from setActive, before the journal was cleared, so only
// the destroy call remains. The second never had a creation call, so it gets no destroy call
// either.
TEST(Destruction, InactiveOrNeverActiveObjectsGetNoDisableCall) {
    Journal j;
    GameFixture fx({}, false);
    auto& wasActive = fx.rt().createObject("was");
    wasActive.add<Probe>(j, "was");
    wasActive.setActive(false);
    auto& never = fx.rt().createObject("never");
    never.setActive(false);
    never.add<Probe>(j, "never");
    j.clear();
    wasActive.destroy();
    never.destroy();
    fx.frames(1);
    EXPECT_EQ(j, (Journal{"was.destroy"}));
}

TEST(Destruction, DestroyRequestedDuringDestructionIsCarriedOutInTheSameStep) {
    Journal j;
    GameFixture fx({}, false);
    auto& first = probeObject(fx.rt(), j, "first");
    auto& second = probeObject(fx.rt(), j, "second");
    ObjectRef secondRef = second.object().ref();
    // The request arrives while the step is already working through its objects, so the step must
    // pick up late additions. One frame has to be enough for both.
    first.on("destroy", [&] { second.object().destroy(); });
    first.object().destroy();
    fx.frames(1);
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(only(j, "second.destroy").size(), 1u);
}

TEST(Destruction, CallThroughAnEmptyRegisteredInstanceDoesNothing) {
    GameFixture fx({}, false);
    registerTypes<Registered, Caller>();
    auto& target = fx.rt().createObject("target");
    auto& registered = target.add<Registered>();
    auto& caller = fx.rt().createObject("caller").add<Caller>();
    fx.frames(2);
    EXPECT_EQ(registered.hits, 2);
    target.destroy();
    // The caller's update comes before the destruction step, so it still reaches the target in
    // this frame. Misses start with the next one, which makes two after two more frames.
    fx.frames(1);
    EXPECT_TRUE(Registered::instance.empty());
    fx.frames(2);
    EXPECT_EQ(caller.missed, 2);
    EXPECT_EQ(fx.logCount("no Registered instance"), 2u);
    const FieldInfo* field = TypeRegistry::global().find("Registered")->field("instance");
    // A static field needs no object, hence the null pointer; an empty reference reads as "none".
    EXPECT_EQ(field->read(nullptr, 0).text, "none");
}

}  // namespace
}  // namespace th::test
