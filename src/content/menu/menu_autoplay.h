// The menu played the way a player would, by pressing its buttons: the game's headless
// --from-menu path and its tests. Before a level: choose the newest open level, browse the
// garage, buy the best truck the coins reach, paint it, buy one upgrade, press play. After it:
// back on the map, read the lock state, the balance and the best time.
#pragma once

#include <optional>
#include <string>

namespace th {
class Runtime;
}

namespace th::content {

struct MenuVisit {
    int level = 0;
    int truck = 0;
    bool bought = false;  // the truck was bought on this visit
    int color = 0;        // colour index painted
    std::string upgrade;  // "engine", "speed", "fuel" or "none"
    int coins = 0;        // "Coins" when play was pressed
};

// Reaches the menu (running the splash's frame when the runtime is on it), then plays it up to
// the play button, whose level load is then pending: the next frame, or finishFrameNow(), starts
// the level. Nothing and the reason in error when the menu cannot be driven.
std::optional<MenuVisit> playMenu(Runtime& runtime, std::string* error = nullptr);

struct MapReport {
    int coins = 0;          // the map's coin text
    int unlocked = 0;       // "Levelsunlocked"
    bool nextOpen = false;  // the lock over the level after the one played is gone
    std::string best;       // the played level's best-time text ("" when it has none)
};

// Loads the menu (unless it is the current scene) and reads the map for the level that was played. Nothing
// and the reason in error when the map cannot be read.
std::optional<MapReport> readMap(Runtime& runtime, int level, std::string* error = nullptr);

// One line each, for a script to read:
//   menu: level=L truck=T bought=yes|no color=C upgrade=engine|speed|fuel|none coins=N
//   map: coins=N unlocked=U next=open|locked best=MM:SS|none
std::string visitLine(const MenuVisit& visit);
std::string mapLine(const MapReport& report);

}  // namespace th::content
