// assets/menu.json: the game's own file reads, and bad files are refused with the member named.
#include "content/menu/menu_data.h"

#include <gtest/gtest.h>

#include "kit/assets.h"

namespace th::test {
namespace {

// The path is given outright from the source directory, so this test does not depend on the assets
// folder that AMissingFileGivesTheBuiltInValues changes.
TEST(MenuDataTest, TheGamesFileReadsAndCoversEveryUpgradeLevel) {
    std::string error;
    const auto data = content::loadMenuData(TRAILHAUL_SOURCE_DIR "/assets/menu.json", &error);
    ASSERT_TRUE(data) << error;
    EXPECT_EQ(data->levelCount, 25);
    EXPECT_FALSE(data->developerKeys);
    // Buying from level n costs the price at index n, so levels 0 to maxUpgradeLevel - 1 each need
    // an entry. A longer list is accepted.
    for (const auto* prices : {&data->enginePrice, &data->speedPrice, &data->fuelPrice})
        EXPECT_GE(prices->size(), std::size_t(data->maxUpgradeLevel));
    EXPECT_EQ(data->text("play"), "Play");
    // An unknown key comes back as its own text, not as an empty string.
    EXPECT_EQ(data->text("no such text"), "no such text");
}

TEST(MenuDataTest, BadFilesAreRefusedWithTheMemberNamed) {
    struct Case {
        const char* json;
        const char* error;
    };
    // With no maxUpgradeLevel given, three engine prices fail against the built-in maximum of 10.
    // The fuel and speed cases set it to 2, so their lists are long enough and the check gets as
    // far as entry 1.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {R"({"startingScore": -5})", "menu.startingScore: must be from 0"},
        {R"({"maxUpgradeLevel": 11})", "menu.maxUpgradeLevel: must be from 1 to 10"},
        {R"({"upgradePrices": {"engine": [1, 2, 3]}})",
         "menu.upgradePrices.engine: expected an array of at least 10"},
        {R"({"maxUpgradeLevel": 2, "upgradePrices": {"fuel": [5, 2.5]}})",
         "menu.upgradePrices.fuel[1]: expected a whole"},
        {R"({"maxUpgradeLevel": 2, "upgradePrices": {"speed": [5, 0]}})",
         "menu.upgradePrices.speed[1]: expected a whole"},
        {R"({"viewDistanceMin": 500, "viewDistanceMax": 400})", "menu.viewDistanceMin: must be below"},
        {R"({"texts": {"play": 3}})", "menu.texts.play: expected a string"},
        {R"({"qualityNames": []})", "menu.qualityNames: expected a non-empty array"},
        {R"({"developerKeys": "yes"})", "menu.developerKeys: expected true or false"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(content::parseMenuData(c.json, &error)) << c.json;
        // A substring is enough, so the message may say more than the part listed here.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << " gave: " << error;
    }
    // A smaller maximum needs only that many prices.
    std::string error;
    // Speed and fuel prices are left out here, and the read must still succeed.
    const auto small =
        content::parseMenuData(R"({"maxUpgradeLevel": 2, "upgradePrices": {"engine": [7, 9]}})", &error);
    ASSERT_TRUE(small) << error;
    EXPECT_EQ(small->enginePrice, (std::vector<int>{7, 9}));
}

TEST(MenuDataTest, AMissingFileGivesTheBuiltInValues) {
    // The assets folder is a process-wide setting, so it is put back before the checks and later
    // tests find the real files again.
    const std::string before = kit::assetsDir();
    kit::setAssetsDir("/nonexistent/trailhaul-assets");
    const content::MenuData data = content::menuData();
    kit::setAssetsDir(before);
    EXPECT_EQ(data.levelCount, 25);
    EXPECT_EQ(data.enginePrice.size(), std::size_t(data.maxUpgradeLevel));
}

}  // namespace
}  // namespace th::test
