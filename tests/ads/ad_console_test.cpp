// The ad layer's console commands on the game's scenes: answers, errors, multi-argument calls
// and the private fields reached by get and set.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "console/console_app.h"
#include "console/console_session.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

// Drives the game purely through console text: each line goes to one session and its answer is
// compared as a string, so wording and spacing are part of what is tested.
class AdConsoleTest : public ::testing::Test {
protected:
    // Must stay above session. Members are built in order of declaration and session needs the
    // directory for its store file; they are destroyed in reverse, so the session ends before the
    // directory does.
    TempDir dir;
    console::ConsoleSession session{dir.file("store.sqlite"), console::installerFor("game")};
    std::string run(const std::string& line) { return session.execute(line); }
};

TEST_F(AdConsoleTest, CommandsAnswerOneLineAndRefuseBadWords) {
    // The lines share one session and run in this order, so later answers depend on earlier lines.
    // The first dialog yes closes the gift offer and the second finds none open; ads calls lists
    // the pause and resume sent just before it, then nothing after the clear.
    const std::pair<const char*, const char*> cases[] = {
        {"ads showing", "none"},
        {"ads banner", "none"},
        {"ads ready googleads interstitial", "false"},
        {"ads latency 0.25", "ok"},
        {"ads fill unityads rewarded off", "ok"},
        {"ads fail ironsrcads rewarded", "ok"},
        {"ads close", "error: no ad on screen"},
        {"ads finish", "error: no video on screen"},
        {"ads skip", "error: no rewarded video on screen"},
        {"ads ready facebook interstitial", "error: unknown network 'facebook' (googleads, ironsrcads or unityads)"},
        {"ads fill googleads video on", "error: unknown kind 'video' (interstitial, rewarded or banner)"},
        {"ads latency -1", "error: latency takes seconds from 0 to 3600, got '-1'"},
        {"toasts", "[]"},
        // The gift offer's dialog, shown when the persistent object is created.
        {"dialogs", "[{\"title\":\"Claim Gift\",\"message\":\"Install the app Trailhaul Hill Climb and get reward 1000 Gems\",\"yes\":\"Yes\",\"no\":\"No\"}]"},
        {"dialog yes", "ok"},
        {"dialog yes", "error: no dialog is open"},
        {"links", "[]"},
        {"analytics", "[]"},
        {"app pause", "ok"},
        {"app resume", "ok"},
        {"app stop", "error: usage: app pause|resume"},
        {"ads calls", "[\"ironsrcads.pause\",\"ironsrcads.resume\"]"},
        {"ads calls clear", "ok"},
        {"ads calls", "[]"},
    };
    for (auto [line, expected] : cases) EXPECT_EQ(run(line), expected) << line;
    // The text stops before the value, so it matches both the True and the False line.
    EXPECT_EQ(run("log count OnApplicationPause isPaused="), "2");
}

TEST_F(AdConsoleTest, CallTakesEveryArgumentTheOperationDeclares) {
    run("frames 2");  // the menu's first frame: the pop-up's handler has registered
    EXPECT_EQ(run("set AdData DiscPopAt 0"), "ok");
    EXPECT_EQ(run("call AdData Show_Ad 0.5 LS"), "ok");
    EXPECT_EQ(run("active Menu/LevelMap/DiscountPopup"), "true");
    // The pop-up is expected at once, but TempCount is read only after 0.6 seconds of game time,
    // longer than the 0.5 passed to Show_Ad.
    EXPECT_EQ(run("advance 0.6"), "ok");
    EXPECT_EQ(run("get AdData TempCount"), "int 1");
    // Arguments are checked against the declared types: a wrong count names the whole list, a
    // wrong type names the position and the word given.
    EXPECT_EQ(run("call AdData Show_Ad 0.5"), "error: Show_Ad takes 2 arguments (float string), got 1");
    EXPECT_EQ(run("call AdData Show_Ad soon LS"), "error: Show_Ad argument 1 takes a number, got 'soon'");
    EXPECT_EQ(run("call DiscountPopHandler Close"), "ok");
    EXPECT_EQ(run("active Menu/LevelMap/DiscountPopup"), "false");
}

TEST_F(AdConsoleTest, PrivateFieldsAreReachable) {
    run("frames 1");
    // An answer to get starts with the type of the field or, for an empty reference, is just none.
    // A set is followed by a second get to show that the value was really stored; interstitial can
    // be read but refuses a set.
    const std::pair<const char*, const char*> cases[] = {
        {"get AdData CanShowAd", "bool true"},
        {"set AdData CCount 5", "ok"},
        {"get AdData CCount", "int 5"},
        {"get AdData RewardAdd", "int 0"},
        {"set AdData RewardAdd 1", "ok"},
        {"get AdData RewardAdd", "int 1"},
        {"get AdData myPlacementId", "string \"rewardedVideo\""},
        {"get AdData interstitial", "none"},
        {"get AdData bannerView", "none"},
        {"get AdData Readadtoaddelay", "float 30"},
        {"get AdData AdmobAdReady", "bool false"},
        {"set AdData interstitial loaded", "error: AdData.interstitial: this field is read-only"},
        {"get MyToast currentActivity", "none"},
        {"get JsonReader IsNetAvailable", "bool false"},
        {"get RateManager Rateobjj", "active false"},
    };
    for (auto [line, expected] : cases) EXPECT_EQ(run(line), expected) << line;
}

TEST_F(AdConsoleTest, AdTestPanelOpensFromSettingsOnlyWithTheDeveloperSetting) {
    run("frames 1");
    run("press Menu/MapBar/Settings");
    EXPECT_EQ(run("active Menu/Settings/AdTest"), "false");
    // Settings is closed and opened again after the change, so the test relies only on
    // developerKeys being read when the panel opens.
    run("press Menu/Settings/Close");
    run("set MainUtility developerKeys true");
    run("press Menu/MapBar/Settings");
    EXPECT_EQ(run("active Menu/Settings/AdTest"), "true");
    EXPECT_EQ(run("press Menu/Settings/AdTest"), "ok");
    EXPECT_EQ(run("active Menu/AdTest"), "true");
    EXPECT_EQ(run("press Menu/AdTest/UnityInit"), "ok");
    EXPECT_EQ(run("press Menu/AdTest/Banner"), "ok");
    // The complete list shows that opening the two panels makes no network call; only the pressed
    // buttons do. No time has passed since, so the banner is still loading.
    EXPECT_EQ(run("ads calls"), "[\"unityads.initialise\",\"googleads.banner.create\",\"googleads.banner.load\"]");
    EXPECT_EQ(run("ads banner"), "loading");
}

TEST_F(AdConsoleTest, RecordsOutliveARestartWhileTheNetworksStartAfresh) {
    run("frames 1");
    run("set JsonReader IsNetAvailable true");
    run("call AdData StartIntilizeAds");
    // Gives the networks time to finish the loads that StartIntilizeAds began.
    run("advance 0.6");
    EXPECT_EQ(run("ads ready unityads rewarded"), "true");
    run("press Menu/MapBar/Reward");
    run("ads finish");
    // The reward event is handled in this frame. A restart before it would leave no toasts to find
    // afterwards.
    run("frames 1");
    EXPECT_EQ(run("restart"), "ok");
    // Nothing has started the networks since the restart, so the earlier load is gone while the
    // toasts remain.
    EXPECT_EQ(run("ads ready unityads rewarded"), "false");
    EXPECT_EQ(run("toasts"), "[\"Reward Ad Done Coins_reward\",\"Coins Rewarded\"]");
}

// A long session keeps only the newest entries of each record, and says how many it let go.
TEST_F(AdConsoleTest, RecordsKeepTheNewestEntriesAndCountTheDropped) {
    // 1005 toasts against a limit of 1000 drop the five oldest, t0 to t4, so the kept ones run
    // from t5 to t1004. ASSERT stops at the first failure instead of repeating it a thousand
    // times.
    for (int i = 0; i < 1005; ++i) ASSERT_EQ(run("call MyToast MyShowToastMethod t" + std::to_string(i)), "ok");
    // Once entries have been dropped the answer is an object with dropped and newest instead of a
    // plain list; clearing brings the plain list back.
    const auto toasts = nlohmann::json::parse(run("toasts"));
    EXPECT_EQ(toasts["dropped"], 5);
    ASSERT_EQ(toasts["newest"].size(), 1000u);
    EXPECT_EQ(toasts["newest"].front(), "t5");
    EXPECT_EQ(toasts["newest"].back(), "t1004");
    EXPECT_EQ(run("toasts clear"), "ok");
    EXPECT_EQ(run("toasts"), "[]");

    // 510 rounds of two calls make 1020 entries, so 20 are dropped and the last one kept is a
    // resume.
    for (int i = 0; i < 510; ++i) {
        ASSERT_EQ(run("app pause"), "ok");
        ASSERT_EQ(run("app resume"), "ok");
    }
    const auto calls = nlohmann::json::parse(run("ads calls"));
    EXPECT_EQ(calls["dropped"], 20);
    ASSERT_EQ(calls["newest"].size(), 1000u);
    EXPECT_EQ(calls["newest"].back(), "ironsrcads.resume");
    EXPECT_EQ(run("ads calls clear"), "ok");
    EXPECT_EQ(run("ads calls"), "[]");
}

}  // namespace
}  // namespace th::test
