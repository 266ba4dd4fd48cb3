// A tiny level scene for the level-play tests: five level objects with their triggers, the
// panels and widgets the level behaviours wire, two truck templates and a small menu scene.
#pragma once

#include <string>

#include "engine/runtime.h"
#include "support/game_fixture.h"

namespace th::test {

inline constexpr const char* kLevelScene = "MainLevel";
inline constexpr int kLevelCount = 5;
inline constexpr int kPickupScore = 50;
// The trucks' fuel table: seconds per fuel unit at fuel upgrade levels 0, 1 and 2.
inline constexpr float kFuelIntervals[] = {0.3f, 0.5f, 0.8f};

// Where the spawn point and the two save point markers of every level stand.
inline const Vec3 kSpawnAt{0, 1, 0};
inline const Vec3 kSave1At{100, 2, 0};
inline const Vec3 kSave2At{200, 3, 0};

// Registers the level types and the scenes "Boot" (0), "Menu" (1), "MainLevel" (2), and two
// scenery-only scenes "GarageLevel" and "MenuLevel" for the scenery rule.
void installLevelScenes(Runtime& rt);

// Puts the ad policy and the toast bridge on an object kept across loads and registers them,
// so that calls through `AdData::mee` and `MyToast::mee` arrive (each leaves a log line).
void installAdAndToast(GameFixture& fx);

// Path of an object inside level n's object, e.g. levelPath(3, "Finish").
std::string levelPath(int level, const std::string& child);

// Helpers on a running level scene.
class LevelRun {
   public:
    explicit LevelRun(GameFixture& fx) : fx_(fx) {}
    // Stores the level and truck and loads the level scene (no frame run yet).
    void load(int level, int truck = 0);
    // load, then the first frame (before-first-frame calls).
    void start(int level, int truck = 0);
    // The spawned truck, or nullptr.
    SceneObject* truck();
    // The truck enters a trigger of the running level ("Finish", "Fail", "Save1", ...).
    void enter(const std::string& trigger);
    // The level's pick-up n (1 or 2) enters the truck's collector.
    void collect(int pickup);
    int level() const { return level_; }

   private:
    GameFixture& fx_;
    int level_ = 1;
};

}  // namespace th::test
