// The level map: open-count default, locks, scroll position, level choice and night switch.
#include "progress/level_select.h"

#include "ads/ad_calls.h"
#include "engine/log.h"
#include "engine/prefs_store.h"
#include "progress/best_time_text.h"
#include "progress/keys.h"

namespace th {

// Runs the level map from stored preferences. Each time the map is enabled it refreshes the
// balance, the reward button and the scroll position; at start it also hides the locks of open
// levels and fills in best times and the night switch. Choosing a level stores its number and
// swaps the map for the garage, so the level scene learns the choice through the preferences. The
// open-level count drives both the locks and the scroll position, and locks are only ever hidden
// here, never shown again.
Ref<LevelSelect> LevelSelect::mee;
std::string LevelSelect::Levelsunlocked{keys::Levelsunlocked.name};

void LevelSelect::describe(TypeBuilder<LevelSelect>& b) {
    b.field("Locks", &LevelSelect::Locks)
        .field("TotalCoins", &LevelSelect::TotalCoins)
        .field("LevelSelectMenu", &LevelSelect::LevelSelectMenu)
        .field("CarSelectMenu", &LevelSelect::CarSelectMenu)
        .field("Rewardbtn", &LevelSelect::Rewardbtn)
        .field("nightMode", &LevelSelect::nightMode)
        .field("ContentScroller", &LevelSelect::ContentScroller)
        .field("bestTime", &LevelSelect::bestTime)
        .op("SelectLevel", &LevelSelect::SelectLevel)
        .op("SetNightMode", &LevelSelect::SetNightMode)
        .op("Watchvideo", &LevelSelect::Watchvideo)
        .op("CheckLevelsUnlocked", &LevelSelect::CheckLevelsUnlocked)
        .op("CheckLevelstatus", &LevelSelect::CheckLevelstatus)
        .op("UpdateCoinsTxt", &LevelSelect::UpdateCoinsTxt)
        .staticField("mee", &mee)
        .staticField("Levelsunlocked", &Levelsunlocked)
        .statics([] {
            // Puts both statics back to their initial values, so a new static needs a line here as
            // well.
            mee = {};
            Levelsunlocked = std::string(keys::Levelsunlocked.name);
        });
}

void LevelSelect::onCreate() { mee = ref<LevelSelect>(); }

void LevelSelect::onEnable() {
    // Seeds the count only when the key is missing, so a player's progress is kept. A count of 1
    // opens just Locks[0].
    if (!prefs().has(Levelsunlocked)) prefs().setInt(Levelsunlocked, 1);
    // Purchases in the garage change the balance while the map is hidden.
    UpdateCoinsTxt();
    if (AdData::ShowReward == "yes") {
        if (SceneObject* button = Rewardbtn.get()) button->setActive(true);
    }
    CheckLevelstatus();
}

void LevelSelect::onStart() {
    UpdateCoinsTxt();
    for (std::size_t i = 0; i < Locks.size(); ++i) {
        // A second way to open a level besides the count: the marker is looked up by lock index,
        // so Level0 hides the first lock.
        if (keys::isOn(prefs().getInt(keys::level(int(i)))))
            if (SceneObject* lock = Locks[i].get()) lock->setActive(false);
    }
    showBestTimes();
    if (Toggle* toggle = nightMode.get()) toggle->setIsOn(keys::isOn(prefs().getInt(keys::NightMode.name)));
    CheckLevelsUnlocked();
    CheckLevelstatus();
}

void LevelSelect::UpdateCoinsTxt() {
    if (Text* text = TotalCoins.get()) text->text = std::to_string(prefs().getInt(keys::Coins.name));
}

// Each finished level (one with a stored best time) shows it on its button, read from the
// keys of its own level number.
void LevelSelect::showBestTimes() {
    for (std::size_t i = 0; i < bestTime.size(); ++i) {
        Text* text = bestTime[i].get();
        const int level = int(i) + 1;
        // Skipping a level without a stored time leaves the text its label already had.
        if (!text || !keys::isOn(prefs().getInt(keys::first(level)))) continue;
        text->text = bestTimeText(prefs().getFloat(keys::minutes(level)), prefs().getFloat(keys::seconds(level)));
    }
}

void LevelSelect::CheckLevelsUnlocked() {
    const int unlocked = prefs().getInt(Levelsunlocked);
    // A count of 3 hides locks 0, 1 and 2. A count above the number of locks stops at the last
    // one.
    for (std::size_t i = 0; i < Locks.size() && int(i) < unlocked; ++i)
        if (SceneObject* lock = Locks[i].get()) lock->setActive(false);
    CheckLevelstatus();
}

float LevelSelect::scrollX(int levelsUnlocked) {
    struct Step {
        int atLeast;
        float x;
    };
    // One step for every two levels, newest first.
    static constexpr Step kSteps[] = {
        {25, -5298.0f}, {23, -5102.0f}, {21, -4195.0f}, {19, -3260.0f}, {17, -2280.0f}, {15, -1358.0f},
        {13, -380.0f},  {11, 531.0f},   {9, 1470.0f},   {7, 2465.0f},   {5, 3404.0f},   {3, 4407.0f},
    };
    // The thresholds fall, so the first match is the highest one reached: a count of 6 fails 25
    // down to 7, matches 5 and gives 3404. Reordering the table would break this. Counts below 3
    // match nothing and take the value after the loop.
    for (const Step& step : kSteps)
        if (levelsUnlocked >= step.atLeast) return step.x;
    return 5298.462890625f;
}

void LevelSelect::CheckLevelstatus() {
    SceneObject* content = ContentScroller.get();
    if (!content) return;
    const Vec3 at = content->transform().localPosition();
    // Only x follows the progress; y keeps its present value and z is set to 0.
    content->transform().setLocalPosition({scrollX(prefs().getInt(Levelsunlocked)), at.y, 0.0f});
}

void LevelSelect::SelectLevel(int level) {
    // Levels count from 1, so 0 is refused and the length of Locks itself is still valid. This
    // guards the index level - 1 below.
    if (level < 1 || std::size_t(level) > Locks.size()) {
        Log::warning("LevelSelect: no level " + std::to_string(level));
        return;
    }
    // The lock object on the map decides, not the stored count, so the locks must have been
    // updated first. An empty lock entry leaves its level open.
    if (SceneObject* lock = Locks[std::size_t(level - 1)].get(); lock && lock->activeInHierarchy()) return;
    if (SceneObject* garage = CarSelectMenu.get()) garage->setActive(true);
    prefs().setInt(keys::LevelID.name, level);
    if (SceneObject* map = LevelSelectMenu.get()) map->setActive(false);
}

void LevelSelect::SetNightMode() { startRoutine(storeNightModeAtEndOfFrame()); }

Routine LevelSelect::storeNightModeAtEndOfFrame() {
    // The switch is read at the end of the frame and not during the button call, so the value
    // stored is the one it has settled on by then.
    co_await EndOfFrame{};
    const Toggle* toggle = nightMode.get();
    // A missing switch is stored as off.
    prefs().setInt(keys::NightMode.name, toggle && toggle->isOn() ? keys::kOn : keys::kOff);
}

void LevelSelect::Watchvideo() { ads::showRewardVideo(RewardAdCall::Coins_reward); }

}  // namespace th
