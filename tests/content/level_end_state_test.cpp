// One end state at a time in the level scene as built: a truck that leaves the world (below the
// lowest ground, past the terrain's edge) fails as in a fail area, and once a run has ended the
// fuel routine and the pause open nothing over its result.
#include <gtest/gtest.h>

#include "ads/ad_data.h"
#include "engine/physics.h"
#include "kit/terrain.h"
#include "level/input_system.h"
#include "level/pause.h"
#include "level_fixture.h"

namespace th::test {
namespace {

struct WayOffTheMap {
    const char* name;
    bool savePointReached;
    bool belowTheGround;  // else past the terrain's edge, high above the sea
};

class LeavingTheWorldTest : public testing::TestWithParam<WayOffTheMap> {};

TEST_P(LeavingTheWorldTest, CountsAsAFailArea) {
    const WayOffTheMap way = GetParam();
    GameFixture fx(gameContent());
    fx.frames(1);  // the first scene's ad policy registers itself
    ASSERT_NE(AdData::mee.get(), nullptr);
    startLevel(fx, 1);
    SceneObject* truck = fx.rt().findWithTag("Player");
    ASSERT_NE(truck, nullptr);
    Pause::Playfromsavepoint = way.savePointReached;
    const std::size_t ads = fx.logCount("show add ");
    const Terrain& ground = *sharedTerrain();
    const Vec3 spawn = truck->transform().position();
    truck->attachedBody()->teleport(way.belowTheGround ? Vec3{spawn.x, ground.minHeight() - 20, spawn.z}
                                                       : Vec3{ground.halfExtent() + 30, 40, spawn.z});
    fx.seconds(5);
    if (way.savePointReached) {
        EXPECT_TRUE(fx.active("Canvas/ResumeOffer"));
        EXPECT_EQ(fx.rt().findWithTag("Player"), nullptr) << "the truck is gone until a video brings it back";
        EXPECT_EQ(fx.logCount("show add "), ads);
    } else {
        EXPECT_TRUE(fx.active("Canvas/LevelFail"));
        EXPECT_EQ(fx.logCount("show add "), ads + 1) << "the fail area's ad, once";
        SceneObject* stays = fx.rt().findWithTag("Player");
        ASSERT_NE(stays, nullptr);
        EXPECT_TRUE(stays->attachedBody()->isKinematic()) << "it stops where it left instead of falling for ever";
    }
    EXPECT_FALSE(fx.active("Canvas/OutOfFuel"));
}

INSTANTIATE_TEST_SUITE_P(Ways, LeavingTheWorldTest,
                         testing::Values(WayOffTheMap{"BelowTheGround", false, true},
                                         WayOffTheMap{"PastTheEdge", false, false},
                                         WayOffTheMap{"PastTheEdgeAfterASavePoint", true, false}),
                         [](const testing::TestParamInfo<WayOffTheMap>& info) { return std::string(info.param.name); });

// How a run ends, and the result panel it leaves.
enum class Ending { FinalFail, GiveUp, CountdownEnd, Finish };

struct EndingCase {
    const char* name;
    Ending ending;
    const char* panel;
};

class AfterTheEndTest : public testing::TestWithParam<EndingCase> {};

// Driving on after the end used to open OUT OF FUEL over the result (in slow motion) and let the
// pause open over both.
TEST_P(AfterTheEndTest, TheFuelRoutineAndThePauseOpenNothingOverTheResult) {
    const EndingCase c = GetParam();
    GameFixture fx(gameContent());
    startLevel(fx, 1);
    SceneObject* truck = fx.rt().findWithTag("Player");
    ASSERT_NE(truck, nullptr);
    SceneObject& sea = fx.get("Level/Level1/FailAreas/SeaNorth");
    switch (c.ending) {
        case Ending::FinalFail: fx.enterTrigger(*truck, sea); break;
        case Ending::GiveUp:
        case Ending::CountdownEnd:
            Pause::Playfromsavepoint = true;
            fx.enterTrigger(*truck, sea);
            fx.frames(1);
            ASSERT_TRUE(fx.active("Canvas/ResumeOffer"));
            if (c.ending == Ending::GiveUp) fx.press("Canvas/ResumeOffer/GiveUp");
            else fx.seconds(Pause::kResumeSeconds + 0.1);
            break;
        case Ending::Finish: fx.enterTrigger(*truck, fx.get("Level/Level1/Finish")); break;
    }
    fx.seconds(1);
    ASSERT_TRUE(fx.active(c.panel));
    const std::size_t dry = fx.logCount("fuel <0");
    fx.seconds(60);  // twice what a full tank lasts
    EXPECT_FALSE(fx.active("Canvas/OutOfFuel"));
    EXPECT_EQ(fx.logCount("fuel <0"), dry);
    EXPECT_EQ(fx.rt().clock().timeScale(), 1.0f);
    fx.press("Canvas/HUD/PauseButton");
    EXPECT_FALSE(fx.active("Canvas/PauseMenu"));
    EXPECT_EQ(fx.rt().clock().timeScale(), 1.0f);
    EXPECT_TRUE(fx.active(c.panel));
}

INSTANTIATE_TEST_SUITE_P(Endings, AfterTheEndTest,
                         testing::Values(EndingCase{"FinalFail", Ending::FinalFail, "Canvas/LevelFail"},
                                         EndingCase{"GiveUp", Ending::GiveUp, "Canvas/LevelFail"},
                                         EndingCase{"CountdownEnd", Ending::CountdownEnd, "Canvas/LevelFail"},
                                         EndingCase{"Finish", Ending::Finish, "Canvas/LevelComplete"}),
                         [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

// A tank that ran dry on the way into the sea: the fail panel replaces the out-of-fuel panel and
// its slow motion, so only one result is up.
TEST(AfterTheEndTest, AFailOnAnEmptyTankClosesTheOutOfFuelPanel) {
    GameFixture fx(gameContent());
    startLevel(fx, 1);
    SceneObject* truck = fx.rt().findWithTag("Player");
    ASSERT_NE(truck, nullptr);
    fx.seconds(31);  // a full tank and one more tick
    ASSERT_TRUE(fx.active("Canvas/OutOfFuel"));
    ASSERT_LT(fx.rt().clock().timeScale(), 1.0f);
    fx.enterTrigger(*truck, fx.get("Level/Level1/FailAreas/SeaNorth"));
    fx.frames(1);
    EXPECT_TRUE(fx.active("Canvas/LevelFail"));
    EXPECT_FALSE(fx.active("Canvas/OutOfFuel"));
    EXPECT_EQ(fx.rt().clock().timeScale(), 1.0f);
}

}  // namespace
}  // namespace th::test
