// Helpers for the level-scene tests: the game's content on a fixture, and the stored choice of
// level, truck and day or night that the garage would leave behind.
#pragma once

#include <string>

#include "content/game_content.h"
#include "content/scene_names.h"
#include "engine/prefs_store.h"
#include "level/ghost_store.h"
#include "progress/keys.h"
#include "support/game_fixture.h"

namespace th::test {

inline GameFixture::Installer gameContent() {
    return [](Runtime& rt) { content::installGame(rt); };
}

inline void storeChoice(GameFixture& fx, int level, bool night = false, int truck = 0) {
    fx.prefs().setInt(keys::LevelID.name, level);
    fx.prefs().setInt(keys::TruckID.name, truck);
    fx.prefs().setInt(keys::NightMode.name, night ? keys::kOn : keys::kOff);
}

inline std::string levelScene(bool night) {
    return std::string(night ? content::kNightLevelScene : content::kDayLevelScene);
}

// Stores the choice, loads the level scene and runs its first frame.
inline void startLevel(GameFixture& fx, int level, bool night = false, int truck = 0) {
    storeChoice(fx, level, night, truck);
    fx.loadNow(levelScene(night));
    fx.frames(1);
}

// The game's ghost store.
inline GhostStore& ghosts(GameFixture& fx) { return *fx.rt().services().find<GhostStore>(); }

// As startLevel, then waits until the ghost store has read the level's ghost (on its worker) and
// runs the frame that hands it over, so what follows sees the ghost, or its absence, for sure.
inline void startLevelWithItsGhost(GameFixture& fx, int level) {
    startLevel(fx, level);
    if (GhostStore* store = fx.rt().services().find<GhostStore>()) store->flush();
    fx.frames(1);
}

}  // namespace th::test
