// Finds by type, tag, name and path: the first active match, never an object marked for destruction.
#include <gtest/gtest.h>

#include "recording_behaviour.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

// Three candidates in creation order: the first is made unfit in the way the case names, so a
// find must give the second.
enum class Unfit { Inactive, ParentInactive, Destroyed, BehaviourDisabled };

struct FindCase {
    const char* name;
    Unfit unfit;
};

class Find : public ::testing::TestWithParam<FindCase> {};

TEST_P(Find, SkipsTheUnfitCandidate) {
    Journal j;
    GameFixture fx({}, false);
    Runtime& rt = fx.rt();
    std::vector<SceneObject*> objects;
    std::vector<Probe*> probes;
    for (const char* n : {"0", "1", "2"}) {
        auto& holder = rt.createObject(std::string("holder") + n);
        auto& o = holder.createChild("Target");
        o.setTag("Item");
        probes.push_back(&o.add<Probe>(j, n));
        objects.push_back(&o);
    }
    const Unfit unfit = GetParam().unfit;
    switch (unfit) {
        case Unfit::Inactive:
            objects[0]->setActive(false);
            break;
        case Unfit::ParentInactive:
            objects[0]->parent()->setActive(false);
            break;
        case Unfit::Destroyed:
            objects[0]->destroy();
            break;
        case Unfit::BehaviourDisabled:
            probes[0]->setEnabled(false);
            break;
    }
    EXPECT_EQ(rt.findObjectOfType<Probe>(), probes[1]);
    EXPECT_EQ(rt.findObjectsOfType<Probe>().size(), 2u);
    EXPECT_EQ(rt.findBehaviour("Probe"), probes[1]);
    EXPECT_EQ(rt.findBehaviour("Probe", 1), probes[2]);
    EXPECT_EQ(rt.findBehaviour("Probe", 2), nullptr);
    // Tag and name finds are about objects, so a disabled behaviour does not matter to them.
    SceneObject* objectMatch = unfit == Unfit::BehaviourDisabled ? objects[0] : objects[1];
    EXPECT_EQ(rt.findWithTag("Item"), objectMatch);
    EXPECT_EQ(rt.findByName("Target"), objectMatch);
    // Paths reach inactive objects (the console reads their flags) but never destroyed ones.
    EXPECT_EQ(rt.findPath("holder0/Target"), unfit == Unfit::Destroyed ? nullptr : objects[0]);
    EXPECT_EQ(rt.findPath("/holder2/Target"), objects[2]);
}

INSTANTIATE_TEST_SUITE_P(Cases, Find,
                         ::testing::Values(FindCase{"inactive", Unfit::Inactive},
                                           FindCase{"parent_inactive", Unfit::ParentInactive},
                                           FindCase{"destroyed", Unfit::Destroyed},
                                           FindCase{"behaviour_disabled", Unfit::BehaviourDisabled}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Find, MissesGiveNull) {
    GameFixture fx({}, false);
    fx.rt().createObject("a").createChild("b");
    EXPECT_EQ(fx.rt().findObjectOfType<Probe>(), nullptr);
    EXPECT_EQ(fx.rt().findWithTag("Player"), nullptr);
    EXPECT_EQ(fx.rt().findByName("c"), nullptr);
    for (const char* path : {"a/c", "c", "", "a/b/c", "b"})
        EXPECT_EQ(fx.rt().findPath(path), nullptr) << path;
    EXPECT_NE(fx.rt().findPath("a/b"), nullptr);
    EXPECT_EQ(fx.rt().findPath("a/b")->path(), "a/b");
}

}  // namespace
}  // namespace th::test
