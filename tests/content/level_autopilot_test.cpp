// The autopilot drives every level of both level scenes with truck 0 and no upgrades, on the
// real physics, and finishes each within its fuel thanks to the refuel pads; skipping the pads
// runs the tank dry.
#include <gtest/gtest.h>

#include <cmath>

#include "content/level/headless_play.h"
#include "content/level/level_route.h"
#include "content/level/route_autopilot.h"
#include "engine/runtime.h"
#include "level/item_manager.h"
#include "level/level_controller.h"
#include "level/pause.h"
#include "level/resultmanager.h"
#include "level/savepoint_trig.h"
#include "level_fixture.h"

namespace th::test {
namespace {

struct LevelCase {
    bool night;
    int level;
};

void PrintTo(const LevelCase& c, std::ostream* out) { *out << (c.night ? "night" : "day") << " level " << c.level; }

std::string caseName(const testing::TestParamInfo<LevelCase>& info) {
    return std::string(info.param.night ? "Night" : "Day") + "Level" + std::to_string(info.param.level);
}

std::vector<LevelCase> everyLevel() {
    std::vector<LevelCase> cases;
    for (bool night : {false, true})
        for (int level = 1; level <= 25; ++level) cases.push_back({night, level});
    return cases;
}

class AutopilotLevelTest : public testing::TestWithParam<LevelCase> {};

TEST_P(AutopilotLevelTest, FinishesWithinItsFuel) {
    const LevelCase c = GetParam();
    GameFixture fx(gameContent());
    storeChoice(fx, c.level, c.night);
    fx.prefs().setInt(keys::Coins.name, 0);
    const content::PlayResult r = content::playStoredLevel(fx.rt());

    ASSERT_TRUE(r.finished) << content::resultLine(r) << " after " << r.simulatedSeconds << " s, lowest fuel "
                            << r.lowestFuel << ", " << r.refuels << " refuels";
    EXPECT_EQ(fx.rt().sceneName(), levelScene(c.night));
    EXPECT_GE(r.lowestFuel, 0);
    // A full tank lasts 30 s: every level is longer, so it needs the pads.
    EXPECT_GE(r.refuels, 1);
    EXPECT_GT(r.simulatedSeconds, 30.0);
    // From under a minute of driving to a few minutes.
    if (c.level == 1) {
        EXPECT_LE(r.simulatedSeconds, 60.0);
    }
    if (c.level == 25) {
        EXPECT_GE(r.simulatedSeconds, 150.0);
    }
    EXPECT_LE(r.simulatedSeconds, 300.0);
    EXPECT_EQ(r.unlocked, c.level + 1);
    EXPECT_EQ(r.time, r.best);
    // The award and at least one coin.
    EXPECT_GT(r.coins, 100 + 20 * (c.level - 1));
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, AutopilotLevelTest, testing::ValuesIn(everyLevel()), caseName);

TEST(AutopilotSkippingRefuelsTest, RunsTheTankDryOnALongLevel) {
    GameFixture fx(gameContent());
    storeChoice(fx, 20);
    content::HeadlessPlayOptions options;
    options.skipRefuels = true;
    const content::PlayResult r = content::playStoredLevel(fx.rt(), options);

    EXPECT_FALSE(r.finished);
    EXPECT_EQ(r.reason, "fuel");
    EXPECT_EQ(r.refuels, 0);
    EXPECT_TRUE(fx.active("Canvas/OutOfFuel"));
    EXPECT_FLOAT_EQ(fx.rt().clock().timeScale(), ItemManager::kOutOfFuelTimeScale);
    // It drove straight past the first pad without entering it.
    const auto* route = fx.rt().findObjectOfType<content::RouteAutopilot>()->activeRoute();
    ASSERT_NE(route, nullptr);
    const content::LevelPlan& plan = *route->plan();
    const Vec3 truck = fx.rt().findWithTag("Player")->transform().position();
    float along = 0, nearest = 1e9f;
    for (std::size_t i = 0; i < plan.road.size(); ++i) {
        const float d = std::hypot(plan.road[i].x - truck.x, plan.road[i].z - truck.z);
        if (d < nearest) nearest = d, along = plan.roadAlong[i];
    }
    ASSERT_FALSE(plan.refuels.empty());
    EXPECT_GT(along, plan.refuels.front().along + 20);
}

// A stored level or truck the game does not have: an error line and a stuck result at once.
class HeadlessChoiceTest : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(HeadlessChoiceTest, OutsideTheGameEndsAtOnceAsStuck) {
    const auto [level, truck] = GetParam();
    GameFixture fx(gameContent());
    storeChoice(fx, level, false, truck);
    const content::PlayResult r = content::playStoredLevel(fx.rt());
    EXPECT_FALSE(r.finished);
    EXPECT_EQ(r.reason, "stuck");
    EXPECT_EQ(r.frames, 0);
    EXPECT_EQ(content::resultLine(r), "result: failed level=" + std::to_string(level) + " truck=" + std::to_string(truck) +
                                          " reason=stuck coins=0 unlocked=1");
    EXPECT_EQ(fx.logCount("headless play: "), 1u);
}

INSTANTIATE_TEST_SUITE_P(BadChoices, HeadlessChoiceTest,
                         testing::Values(std::pair{0, 0}, std::pair{26, 0}, std::pair{1, 10}, std::pair{1, -1}));

// A fail after a save point, then a watched video: the new truck stands at the save point and
// the autopilot drives on from there to the finish.
TEST(AutopilotResumeTest, DrivesOnFromTheSavePointAfterAHealthReward) {
    GameFixture fx(gameContent());
    storeChoice(fx, 3);
    fx.loadNow(levelScene(false));
    fx.rt().findObjectOfType<content::RouteAutopilot>()->Engage(true);
    for (int frame = 0; frame < 60 * 90 && !Pause::Playfromsavepoint; ++frame) fx.frames(1);
    ASSERT_TRUE(Pause::Playfromsavepoint) << "the save point was not reached";
    fx.seconds(2);
    SceneObject* truck = fx.rt().findWithTag("Player");
    ASSERT_NE(truck, nullptr);
    fx.enterTrigger(*truck, fx.get("Level/Level3/FailAreas/SeaSouth"));
    fx.frames(30);
    ASSERT_TRUE(fx.active("Canvas/ResumeOffer"));
    EXPECT_EQ(fx.rt().findWithTag("Player"), nullptr);

    Resultmanager::mee->VideoReward(RewardAdCall::Health_reward);
    fx.frames(1);
    SceneObject* fresh = fx.rt().findWithTag("Player");
    ASSERT_NE(fresh, nullptr);
    const Vec3 at = fresh->transform().position(), save = Savepoint_trig::savenewpos;
    EXPECT_LT(std::hypot(at.x - save.x, at.z - save.z), 0.5f);
    for (int frame = 0; frame < 60 * 120 && !fx.active("Canvas/LevelComplete"); ++frame) fx.frames(1);
    EXPECT_TRUE(fx.active("Canvas/LevelComplete"));
    EXPECT_EQ(fx.prefs().getInt(keys::Levelsunlocked.name), 4);
    EXPECT_EQ(fx.logCount("RouteAutopilot: a new truck"), 1u);
}

}  // namespace
}  // namespace th::test
