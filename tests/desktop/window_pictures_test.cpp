// The game in a real X server: what the window draws for the level map, the garage, a level by
// day and by night, and the bloom setting, measured in its screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "desktop/window_game.h"
#include "desktop/x_server.h"

namespace th::test {
namespace {

class WindowPictures : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testDisplay().ready()) << testDisplay().error(); }
    WindowRun run(const std::vector<std::string>& lines) {
        WindowRun r = runWindowScript(dir, dir.file("store.sqlite"), lines);
        EXPECT_EQ(r.run.status, 0) << r.run.output;
        for (const Picture& p : r.shots) EXPECT_EQ(p.width(), 1280) << r.run.output;
        return r;
    }
    TempDir dir;
};

// The menu offers a gift game in a dialog each time it opens; the player says no.
constexpr const char* kNoGift = "dialog no";

bool buttonBlue(const Rgb& c) { return c.b > 150 && c.b > c.r + 60; }
// A locked level: the lock drawn over the button.
bool lockDark(const Rgb& c) { return c.r < 70 && c.g < 70 && c.b < 85 && c.b >= c.r; }
bool levelButton(const Rgb& c) { return buttonBlue(c) || lockDark(c); }
bool whiteText(const Rgb& c) { return c.r > 220 && c.g > 220 && c.b > 220; }

// The contrast ratio of two colours as readability guidelines define it (1 to 21).
double contrastRatio(const Rgb& a, const Rgb& b) {
    const auto linear = [](double v) {
        v /= 255;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const auto luminance = [&](const Rgb& c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The mean colour of the pixels in a region that pass a test (black when none do).
Rgb meanOf(const Picture& p, double x0, double y0, double x1, double y1, const std::function<bool(const Rgb&)>& test) {
    Rgb sum;
    int count = 0;
    for (int y = int(y0 * p.height()); y < int(y1 * p.height()); ++y)
        for (int x = int(x0 * p.width()); x < int(x1 * p.width()); ++x)
            if (const Rgb c = p.at(x, y); test(c)) {
                sum.r += c.r;
                sum.g += c.g;
                sum.b += c.b;
                ++count;
            }
    if (count) sum = {sum.r / count, sum.g / count, sum.b / count};
    return sum;
}

TEST_F(WindowPictures, LevelMapShowsItsTwentyFiveButtonsAndTheCoins) {
    // The map scrolls sideways; at 4400 (the menu's scroll origin) it shows levels 1 to 4, and
    // each page moves it on by four buttons (4 x 420 canvas units).
    std::vector<std::string> lines{"advance 0.5", kNoGift};
    for (int page = 0; page < 7; ++page) {
        lines.push_back("teleport Menu/LevelMap " + std::to_string(4400 - 1680 * page) + " 0 0");
        lines.push_back("frames 1");
        lines.push_back("screenshot {shot}");
    }
    lines.push_back("teleport Menu/LevelMap 4400 0 0");
    lines.push_back("prefs set-int Coins 98765");
    lines.push_back("call LevelSelect UpdateCoinsTxt");
    lines.push_back("frames 1");
    lines.push_back("screenshot {shot}");
    const WindowRun r = run(lines);
    ASSERT_EQ(r.shots.size(), 8u);
    int buttons = 0;
    for (int page = 0; page < 7; ++page) {
        // The band of the map's buttons, between the title bar and the bottom bar.
        const int onPage = r.shots[std::size_t(page)].blocks(0, 0.25, 1, 0.8, levelButton, 3000);
        EXPECT_EQ(onPage, page < 6 ? 4 : 1) << "page " << page;
        buttons += onPage;
    }
    EXPECT_EQ(buttons, 25);
    // Level 1 is open (blue), level 2 locked on a fresh store.
    EXPECT_GT(r.shots[0].fraction(0.07, 0.57, 0.19, 0.73, buttonBlue), 0.5);
    EXPECT_GT(r.shots[0].fraction(0.33, 0.36, 0.41, 0.5, lockDark), 0.5);
    // The locked level's number stays readable on its lock: light text at 4.5:1 or more.
    const auto light = [](const Rgb& c) { return c.luminance() > 170 && std::fabs(c.r - c.b) < 40; };
    EXPECT_GT(r.shots[0].fraction(0.33, 0.44, 0.41, 0.52, light), 0.03);
    const double numberContrast = contrastRatio(meanOf(r.shots[0], 0.33, 0.44, 0.41, 0.52, light),
                                                meanOf(r.shots[0], 0.33, 0.36, 0.41, 0.52, lockDark));
    EXPECT_GE(numberContrast, 4.5);
    // The coin count is white text at the top right, and it changes with the balance.
    const auto coinArea = [](const Picture& p) { return p.fraction(0.8, 0.03, 0.98, 0.1, whiteText); };
    EXPECT_GT(coinArea(r.shots[0]), 0.03);
    EXPECT_GT(coinArea(r.shots[7]), 0.03);
    EXPECT_NE(coinArea(r.shots[0]), coinArea(r.shots[7]));
}

TEST_F(WindowPictures, GarageShowsTheTruckInItsStoredColour) {
    // Colour 0 of the table is red, colour 3 blue.
    const WindowRun r = run({"prefs set-int TruckColor0 0", "advance 0.5", kNoGift, "press Menu/LevelMap/Level1", "advance 0.5",
                             "screenshot {shot}", "press Menu/Garage/Back", "prefs set-int TruckColor0 3", "advance 0.2",
                             "press Menu/LevelMap/Level1", "advance 0.5", "screenshot {shot}"});
    ASSERT_EQ(r.shots.size(), 2u);
    const Rgb red = r.shots[0].mean(0.42, 0.38, 0.58, 0.62);
    const Rgb blue = r.shots[1].mean(0.42, 0.38, 0.58, 0.62);
    EXPECT_GT(red.r, red.b + 20) << red.r << " " << red.g << " " << red.b;
    EXPECT_GT(blue.b, blue.r + 20) << blue.r << " " << blue.g << " " << blue.b;
}

TEST_F(WindowPictures, LevelFrameShowsSkyTerrainAndHud) {
    // Through the menu first, as a player comes: its first run writes the view distance.
    const WindowRun r = run({"advance 0.5", kNoGift, "scene load MainLevel", "advance 1", "screenshot {shot}"});
    ASSERT_EQ(r.shots.size(), 1u);
    const Picture& p = r.shots[0];
    // Sky above the horizon (between the HUD's items), blue and bright.
    const Rgb sky = p.mean(0.3, 0.12, 0.45, 0.25);
    EXPECT_GT(sky.b, sky.r);
    EXPECT_GT(sky.luminance(), 120);
    // Grass beside the road in the lower half.
    EXPECT_GT(p.fraction(0, 0.4, 1, 0.7, [](const Rgb& c) { return c.g > c.r + 15 && c.g > c.b + 15; }), 0.2);
    // The HUD: the timer's white digits at the top centre.
    EXPECT_GT(p.fraction(0.45, 0.02, 0.55, 0.08, whiteText), 0.05);
}

TEST_F(WindowPictures, NightSceneIsDarkerThanTheDay) {
    const WindowRun r = run({"advance 0.5", kNoGift, "scene load MainLevel", "advance 1", "screenshot {shot}", "scene load MainLevelNight",
                             "advance 1", "screenshot {shot}"});
    ASSERT_EQ(r.shots.size(), 2u);
    // The 3D view only: the band between the HUD's top bar and the driving buttons.
    const double day = r.shots[0].mean(0, 0.12, 1, 0.7).luminance();
    const double night = r.shots[1].mean(0, 0.12, 1, 0.7).luminance();
    EXPECT_GT(day / std::max(night, 1.0), 3.0) << "day " << day << " night " << night;
}

TEST_F(WindowPictures, BloomSettingChangesThePicture) {
    const std::vector<std::string> garage{"advance 0.5", kNoGift, "press Menu/LevelMap/Level1", "advance 0.5",
                                          "screenshot {shot}"};
    std::vector<std::string> lines{"advance 0.5", kNoGift, "prefs set-int Bloom 3", "scene load Menu"};
    lines.insert(lines.end(), garage.begin(), garage.end());
    lines.insert(lines.end(), {"prefs set-int Bloom 0", "scene load Menu"});
    lines.insert(lines.end(), garage.begin(), garage.end());
    const WindowRun r = run(lines);
    ASSERT_EQ(r.shots.size(), 2u);
    // Bloom spreads light from the bright parts: the picture changes and gets brighter.
    EXPECT_GT(r.shots[0].difference(r.shots[1]), 1.0);
    EXPECT_GT(r.shots[0].mean(0, 0, 1, 1).luminance(), r.shots[1].mean(0, 0, 1, 1).luminance());
}

TEST_F(WindowPictures, FrameRateLabelShowsWithTheSetting) {
    const WindowRun r = run({"advance 0.5", kNoGift, "prefs set-int ShowFPS 3", "scene load Menu", "advance 0.5", kNoGift,
                             "screenshot {shot}", "prefs set-int ShowFPS 0", "scene load Menu", "advance 0.5", kNoGift,
                             "screenshot {shot}"});
    ASSERT_EQ(r.shots.size(), 2u);
    // The immediate-mode label sits at the top centre, dark text on the sky.
    const auto dark = [](const Rgb& c) { return c.luminance() < 60; };
    EXPECT_GT(r.shots[0].fraction(0.4, 0, 0.6, 0.035, dark), 0.03);
    EXPECT_LT(r.shots[1].fraction(0.4, 0, 0.6, 0.035, dark), 0.001);
}

TEST_F(WindowPictures, RewardedVideoThenItsToastsComeAndGo) {
    const WindowRun r = run({"frames 1", kNoGift, "set JsonReader IsNetAvailable true", "call AdData StartIntilizeAds", "advance 1",
                             "screenshot {shot}",  // the map, nothing over it
                             "call RewardAdCall CallAd_reward", "frames 2", "screenshot {shot}",  // the video
                             "advance 5.5", "screenshot {shot}",                                  // its toast
                             "advance 5", "screenshot {shot}"});                                  // gone again
    ASSERT_EQ(r.shots.size(), 4u);
    const Picture &map = r.shots[0], &video = r.shots[1], &toast = r.shots[2], &after = r.shots[3];
    // The video covers the screen: dark edges, the house ad's picture in the middle.
    EXPECT_LT(video.mean(0, 0, 0.1, 1).luminance(), 40);
    EXPECT_GT(video.mean(0.2, 0.1, 0.8, 0.75).luminance(), 60);
    EXPECT_GT(map.difference(video), 30);
    // The reward's toasts: white text on a dark pill at the bottom centre, then nothing there.
    const auto white = [](const Rgb& c) { return c.r > 220 && c.g > 220 && c.b > 220; };
    const double x0 = 0.36, y0 = 0.85, x1 = 0.64, y1 = 0.94;
    EXPECT_LT(map.fraction(x0, y0, x1, y1, white), 0.001);
    EXPECT_GT(toast.fraction(x0, y0, x1, y1, white), 0.01);
    EXPECT_LT(toast.mean(x0, y0, x1, y1).luminance(), map.mean(x0, y0, x1, y1).luminance() - 40);
    EXPECT_LT(after.fraction(x0, y0, x1, y1, white), 0.001);
    EXPECT_NEAR(after.mean(x0, y0, x1, y1).luminance(), map.mean(x0, y0, x1, y1).luminance(), 3);
}

}  // namespace
}  // namespace th::test
