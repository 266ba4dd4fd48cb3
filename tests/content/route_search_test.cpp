// The HUD's kept route search gives the plain search's distance to the bit, on every level's
// route, for a truck that drives along it, strays off it, jumps (a respawn) and stands exactly
// between two route points (where the first of two equal distances must win).
#include "content/level/route_search.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

#include "content/game_content.h"
#include "content/level/hud_readout.h"
#include "content/level/level_layout.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"

namespace th::test {
namespace {

TEST(RouteSearchTest, GivesThePlainSearchsDistanceOnEveryRoute) {
    Runtime rt(PrefsStore::inMemory());
    content::installGame(rt);  // points the kit at the game's data folder
    const auto layout = content::levelLayout();
    ASSERT_TRUE(layout);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int compared = 0;
    for (const content::LevelPlan& plan : layout->levels) {
        content::RouteSearch search;
        float near = 0, plainNear = 0;
        auto check = [&](Vec3 position) {
            const float kept = search.distanceAlong(plan, position, near);
            const float plain = content::HudReadout::distanceAlong(plan, position, plainNear);
            ASSERT_EQ(std::bit_cast<std::uint32_t>(kept), std::bit_cast<std::uint32_t>(plain))
                << "level " << plan.number << " at " << position.x << ", " << position.z;
            near = kept;
            plainNear = plain;
            ++compared;
        };
        for (float along = 0; along < plan.length; along += 0.7f) {
            const Vec3 p = content::pointAlong(plan, along).position;
            check(p + Vec3{unit(random) * 6, 0, unit(random) * 6});  // on the road, wandering
            if (random() % 97 == 0) check(p + Vec3{45, 0, -40});       // well off it
        }
        for (std::size_t i = 0; i + 1 < plan.road.size(); i += 5) {
            check(plan.road[i]);                                    // on a point
            check((plan.road[i] + plan.road[i + 1]) * 0.5f);        // between two
        }
        check(plan.road.back());
        check(plan.road.front());  // back to the start: a jump
        check(Vec3{1e12f, 0, -3});  // beyond any scale
    }
    EXPECT_GT(compared, 10000);
}

}  // namespace
}  // namespace th::test
