// The menu's level map: locks, coin balance, day/night switch, scroll position and level choice.
#pragma once

#include <string>
#include <vector>

#include "engine/describe.h"
#include "engine/widgets.h"

namespace th {

class LevelSelect : public Behaviour {
    TH_BEHAVIOUR(LevelSelect)
public:
    static void describe(TypeBuilder<LevelSelect>& b);

    static Ref<LevelSelect> mee;
    // Key name of the open-level count, shared with the level run.
    static std::string Levelsunlocked;

    // Entry i is the lock over level i + 1; the length is the number of levels.
    std::vector<ObjectRef> Locks;
    Ref<Text> TotalCoins;
    ObjectRef LevelSelectMenu;
    ObjectRef CarSelectMenu;
    ObjectRef Rewardbtn;
    Ref<Toggle> nightMode;
    ObjectRef ContentScroller;
    // Entry i shows the best time of level i + 1 once it has one.
    std::vector<Ref<Text>> bestTime;

    void SelectLevel(int level);
    void SetNightMode();
    void Watchvideo();
    void CheckLevelsUnlocked();
    void CheckLevelstatus();
    // Shows the stored coin balance in TotalCoins: at the first frame, each time the map is shown
    // again, and after a coin reward.
    void UpdateCoinsTxt();

    // Scroll position for an open-level count.
    static float scrollX(int levelsUnlocked);

    void onCreate() override;
    void onEnable() override;
    void onStart() override;

private:
    Routine storeNightModeAtEndOfFrame();
    void showBestTimes();
};

}  // namespace th
