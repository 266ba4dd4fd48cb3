// The level map: open-count default, locks, scroll table, level choice, night switch, video
// button, coin text and best times.
#include "progress/level_select.h"

#include <gtest/gtest.h>

#include "ads/ad_data.h"
#include "engine/prefs_store.h"
#include "menu_test_scene.h"
#include "progress/register_progress_types.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

// Runs the level map in a menu scene with 25 level buttons and checks what it reads from and
// writes to the preferences. Most tests store their keys first and then call openMenu, since the
// map reads the open count, night mode and best times while it starts up. After that they press
// buttons or call the map through LevelSelect::mee, and look at object activity, texts and stored
// keys. Level numbers start at 1 while the lock and best-time lists start at 0, which matters for
// several keys.
constexpr int kLevels = 25;
constexpr float kContentY = 42.0f;

// "Menu/LevelMap" carries the map with its buttons, locks and best-time texts; "Menu/Garage"
// is the panel a choice opens.
void buildMenu(Runtime& rt) {
    SceneObject& menu = rt.createObject("Menu");
    SceneObject& map = menu.createChild("LevelMap");
    SceneObject& garage = addInactive(menu, "Garage");
    SceneObject& content = map.createChild("Content");
    // The map has to set x from its scroll table, keep y and put z to 0; the odd starting values
    // of y and z make both visible.
    content.transform().setLocalPosition({0, kContentY, 7});
    SceneObject& reward = addInactive(map, "Reward");
    Text& coins = addText(map, "Coins");
    Toggle& night = map.createChild("Night").add<Toggle>();

    auto& select = map.add<LevelSelect>();
    select.TotalCoins = coins.ref<Text>();
    select.LevelSelectMenu = map.ref();
    select.CarSelectMenu = garage.ref();
    select.Rewardbtn = reward.ref();
    select.nightMode = night.ref<Toggle>();
    select.ContentScroller = content.ref();
    Ref<LevelSelect> self = select.ref<LevelSelect>();
    // Connected before the map starts, so a change signal sent while the stored mode is being
    // shown would also reach SetNightMode. The test of the stored mode depends on this.
    night.onValueChanged.add([self](bool) { self->SetNightMode(); });
    for (int n = 1; n <= kLevels; ++n) {
        // n is captured by value, so each button keeps its own level number.
        Button& button = addButton(content, "Level" + std::to_string(n), [self, n] { self->SelectLevel(n); });
        // Level n owns Locks[n - 1] and bestTime[n - 1]: level 7 uses index 6 in both lists.
        select.Locks.push_back(button.object().createChild("Lock").ref());
        select.bestTime.push_back(addText(button.object(), "Best").ref<Text>());
    }
}

// Turns the night switch on in its first late call and reads the stored mode right after.
class NightFlipProbe : public Behaviour {
    TH_BEHAVIOUR(NightFlipProbe)
public:
    void onLateUpdate() override {
        // Without this guard the probe would turn the switch on again in later frames and undo the
        // test's own switching off.
        if (flipped) return;
        flipped = true;
        runtime().findPath("Menu/LevelMap/Night")->get<Toggle>()->setIsOn(true);
        // The fallback of -1 tells a key that is not stored apart from a stored 0.
        seenInFrame = prefs().getInt("NightMode", -1);
    }
    bool flipped = false;
    int seenInFrame = 0;
};

class LevelSelectTest : public ::testing::Test {
protected:
    GameFixture fx{[](Runtime& rt) {
                       registerProgressTypes();
                       rt.addScene("Menu", 1, buildMenu);
                   },
                   false};

    // Loads the menu and runs its first frame (before-first-frame calls included).
    void openMenu() {
        fx.loadNow("Menu");
        fx.frames(1);
    }
    float scrollX() { return fx.get("Menu/LevelMap/Content").transform().localPosition().x; }
    bool locked(int level) { return fx.active("Menu/LevelMap/Content/Level" + std::to_string(level) + "/Lock"); }
};

TEST_F(LevelSelectTest, FirstOpeningOpensLevelOneAndScrollsToTheStart) {
    openMenu();
    // No count was stored before, so the map itself must have written the 1.
    EXPECT_EQ(fx.prefs().getInt("Levelsunlocked"), 1);
    EXPECT_FALSE(locked(1));
    for (int level = 2; level <= kLevels; ++level) EXPECT_TRUE(locked(level)) << level;
    EXPECT_EQ(scrollX(), 5298.462890625f);
    const Vec3 at = fx.get("Menu/LevelMap/Content").transform().localPosition();
    EXPECT_EQ(at.y, kContentY);
    EXPECT_EQ(at.z, 0.0f);
    // Opening the map sets this handle; other tests call the map through it.
    EXPECT_NE(LevelSelect::mee.get(), nullptr);
}

TEST_F(LevelSelectTest, ScrollTableMovesOneStepForEveryTwoLevels) {
    struct Case {
        int unlocked;
        float x;
    };
    // An odd count starts a new step and the next even one shares it: 3 and 4 both give 4407. The
    // steps are uneven (about 891, then 1003, then 939), so they cannot be replaced by one
    // formula. From 25 upwards the position stays at -5298.
    const Case cases[] = {{1, 5298.462890625f}, {2, 5298.462890625f}, {3, 4407}, {4, 4407}, {5, 3404},
                          {6, 3404},  {7, 2465},  {8, 2465},  {9, 1470},   {10, 1470},  {11, 531},
                          {12, 531},  {13, -380}, {14, -380}, {15, -1358}, {16, -1358}, {17, -2280},
                          {18, -2280}, {19, -3260}, {20, -3260}, {21, -4195}, {22, -4195}, {23, -5102},
                          {24, -5102}, {25, -5298}, {26, -5298}, {400, -5298}};
    for (const Case& c : cases) {
        // Written before the load, because the position is set while the menu opens.
        fx.prefs().setInt("Levelsunlocked", c.unlocked);
        openMenu();
        EXPECT_EQ(scrollX(), c.x) << "Levelsunlocked " << c.unlocked;
    }
}

TEST_F(LevelSelectTest, LevelsUpToTheOpenCountAreOpen) {
    fx.prefs().setInt("Levelsunlocked", 4);
    openMenu();
    // With a count of 4, locks 1 to 4 are hidden and 5 to 25 remain.
    for (int level = 1; level <= kLevels; ++level) EXPECT_EQ(locked(level), level > 4) << level;
    EXPECT_EQ(scrollX(), 4407.0f);
}

TEST_F(LevelSelectTest, OpenCountBeyondTheLocksOpensEveryLevel) {
    // One more than there are locks, so opening must stop at the end of the list.
    fx.prefs().setInt("Levelsunlocked", 26);
    openMenu();
    for (int level = 1; level <= kLevels; ++level) EXPECT_FALSE(locked(level)) << level;
}

TEST_F(LevelSelectTest, ChoosingALockedLevelChangesNothing) {
    fx.prefs().setInt("Levelsunlocked", 6);
    openMenu();
    // Level 7 is the first locked one when six are open, the closest case to the limit.
    fx.press("Menu/LevelMap/Content/Level7");
    // Asks whether the key exists, since reading a missing number would also give a plain default.
    EXPECT_FALSE(fx.prefs().has("LevelID"));
    EXPECT_TRUE(fx.active("Menu/LevelMap"));
    EXPECT_FALSE(fx.active("Menu/Garage"));
}

TEST_F(LevelSelectTest, ChoosingAnOpenLevelStoresItAndOpensTheGarage) {
    // Level 7 is now the last open one, the other side of the same limit.
    fx.prefs().setInt("Levelsunlocked", 7);
    openMenu();
    fx.press("Menu/LevelMap/Content/Level7");
    EXPECT_EQ(fx.prefs().getInt("LevelID"), 7);
    EXPECT_TRUE(fx.active("Menu/Garage"));
    EXPECT_FALSE(fx.get("Menu/LevelMap").activeSelf());
}

TEST_F(LevelSelectTest, LevelNumbersOutsideTheMapAreRefused) {
    openMenu();
    // Just below the first level, a negative number, and 26, one past the last. No button carries
    // these numbers, so the map is called directly, and each call logs one refusal.
    for (int level : {0, -1, kLevels + 1}) {
        LevelSelect::mee->SelectLevel(level);
        EXPECT_FALSE(fx.prefs().has("LevelID")) << level;
    }
    EXPECT_EQ(fx.logCount("LevelSelect: no level"), 3u);
    EXPECT_TRUE(fx.active("Menu/LevelMap"));
}

TEST_F(LevelSelectTest, VideoButtonShowsOnlyWhenRewardsAreSwitchedOnAtEnable) {
    // Set before the menu opens, because the map reads it when it is enabled.
    AdData::ShowReward = "no";
    openMenu();
    EXPECT_FALSE(fx.active("Menu/LevelMap/Reward"));
    // The switch counts at the moment the map is enabled, not later.
    AdData::ShowReward = "yes";
    fx.frames(1);
    EXPECT_FALSE(fx.active("Menu/LevelMap/Reward"));
    SceneObject& map = fx.get("Menu/LevelMap");
    // Switching the object off and on enables the map a second time without reloading the scene.
    map.setActive(false);
    map.setActive(true);
    EXPECT_TRUE(fx.active("Menu/LevelMap/Reward"));
    // Never hidden again by the map.
    AdData::ShowReward = "Yes";
    map.setActive(false);
    map.setActive(true);
    EXPECT_TRUE(fx.active("Menu/LevelMap/Reward"));
}

TEST_F(LevelSelectTest, VideoButtonAsksTheAdPolicyForACoinVideo) {
    openMenu();
    LevelSelect::mee->Watchvideo();  // no ad policy: nothing happens
    SceneObject& holder = fx.rt().createObject("Ads");
    AdData::mee = holder.add<AdData>().ref<AdData>();
    LevelSelect::mee->Watchvideo();
    // One line after two calls: the earlier call, made without a policy, left no trace.
    EXPECT_EQ(fx.logCount("---- ShowRewardVideo available="), 1u);
    EXPECT_EQ(AdData::mee->rewardAdd(), RewardAdCall::Coins_reward);
}

TEST_F(LevelSelectTest, NightSwitchIsStoredAtTheEndOfTheFrame) {
    openMenu();
    auto& toggle = *fx.get("Menu/LevelMap/Night").get<Toggle>();
    EXPECT_FALSE(toggle.isOn());
    // Turned on during a frame's late calls, the switch is still unstored there.
    auto& probe = fx.rt().createObject("Probe").add<NightFlipProbe>();
    fx.frames(1);
    EXPECT_EQ(probe.seenInFrame, -1);
    EXPECT_EQ(fx.prefs().getInt("NightMode"), 3);

    toggle.setIsOn(false);
    // Outside a frame the change is held back too: the old 3 stays until the next frame has ended.
    EXPECT_EQ(fx.prefs().getInt("NightMode"), 3);
    fx.frames(1);
    EXPECT_EQ(fx.prefs().getInt("NightMode"), 0);
    // A missing key would read as 0 as well, so this proves that the off state was really written.
    EXPECT_TRUE(fx.prefs().has("NightMode"));
}

TEST_F(LevelSelectTest, NightSwitchShowsTheStoredMode) {
    // Only 3 means on. The 7 shows most clearly that nothing is written back: storing the switch's
    // off state would turn it into 0.
    for (int stored : {3, 0, 7}) {
        fx.prefs().setInt("NightMode", stored);
        openMenu();
        EXPECT_EQ(fx.get("Menu/LevelMap/Night").get<Toggle>()->isOn(), stored == 3) << stored;
        // One more frame, so that a store delayed to the end of a frame would have happened by
        // now.
        fx.frames(1);
        EXPECT_EQ(fx.prefs().getInt("NightMode"), stored) << "showing the mode does not rewrite it";
    }
}

TEST_F(LevelSelectTest, CoinTextShowsTheBalanceWhenShownAgainAndOnRequest) {
    fx.prefs().setInt("Coins", 1234);
    openMenu();
    EXPECT_EQ(fx.text("Menu/LevelMap/Coins"), "1234");
    fx.prefs().setInt("Coins", 1484);
    fx.frames(1);
    // The text is not refreshed every frame; it changes on request or when the map is enabled
    // again.
    EXPECT_EQ(fx.text("Menu/LevelMap/Coins"), "1234");
    LevelSelect::mee->UpdateCoinsTxt();
    EXPECT_EQ(fx.text("Menu/LevelMap/Coins"), "1484");
    // Hidden while the garage spends coins, then shown again: the map once kept the old balance.
    fx.get("Menu/LevelMap").setActive(false);
    fx.prefs().setInt("Coins", 84);
    fx.get("Menu/LevelMap").setActive(true);
    EXPECT_EQ(fx.text("Menu/LevelMap/Coins"), "84");
}

TEST_F(LevelSelectTest, FinishedLevelsShowTheirBestTimeFromTheirOwnKeys) {
    PrefsStore& store = fx.prefs();
    store.setInt("First1", 3);
    store.setFloat("Minutes1", 0);
    store.setFloat("Seconds1", 5);
    store.setInt("First2", 3);
    store.setFloat("Minutes2", 12);
    store.setFloat("Seconds2", 30);
    // Level 3 has keys but no "First" marker; lock index 0's keys ("Minutes0") mean nothing.
    store.setFloat("Minutes3", 4);
    store.setFloat("Minutes0", 9);
    store.setInt("Levelsunlocked", 3);
    openMenu();
    // Minutes and seconds are padded to two digits, so 0 and 5 become 00:05. Unlike the locks,
    // these keys use the level number itself.
    EXPECT_EQ(fx.text("Menu/LevelMap/Content/Level1/Best"), "00:05");
    EXPECT_EQ(fx.text("Menu/LevelMap/Content/Level2/Best"), "12:30");
    EXPECT_EQ(fx.text("Menu/LevelMap/Content/Level3/Best"), "");
}

TEST_F(LevelSelectTest, OpenMarkerOfLevelZeroOpensTheFirstLock) {
    // The marker "Level" + lock index is consulted before the first frame, beside the open count.
    fx.prefs().setInt("Level0", 3);
    // Marker keys count from 0, so "Level1" belongs to level 2. The open count of 1 would leave
    // that level locked, which shows that either source is enough to open it.
    fx.prefs().setInt("Level1", 3);
    fx.prefs().setInt("Levelsunlocked", 1);
    openMenu();
    EXPECT_FALSE(locked(1));
    EXPECT_FALSE(locked(2));
    EXPECT_TRUE(locked(3));
}

}  // namespace
}  // namespace th::test
