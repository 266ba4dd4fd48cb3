// First-run defaults, the development key and the menu's general button actions.
#include "progress/main_utility.h"

#include "ads/ad_data.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "platform/link_opener.h"
#include "progress/keys.h"
#include "progress/object_path.h"
#include "progress/save_point_flag.h"
#include "progress/upgrade_system.h"

namespace th {

namespace {
// Fills a new preferences store with its starting values and carries out the menu's general button
// actions. Creation clears the save-point flag and then writes the defaults once, guarded by a
// stored marker. Buttons that act on an object pass a path, which private wrappers resolve before
// calling the public method that takes the object. Actions that miss their object, link opener or
// upgrade panel log a warning and do not stop the game.
constexpr int kDeveloperCoins = 14000;
constexpr float kFirstViewDistance = 430.0f;
}  // namespace

void MainUtility::describe(TypeBuilder<MainUtility>& b) {
    b.field("startingScore", &MainUtility::startingScore)
        .field("developerKeys", &MainUtility::developerKeys)
        .op("Exit", &MainUtility::Exit)
        .op("SetTrue", &MainUtility::setTrueAt)
        .op("SetFalse", &MainUtility::setFalseAt)
        .op("ToggleObject", &MainUtility::toggleObjectAt)
        .op("LoadLevel", &MainUtility::LoadLevel)
        .op("OpenURL", &MainUtility::OpenURL)
        .op("PrivacyLink", &MainUtility::PrivacyLink)
        .op("Destroyveh", &MainUtility::Destroyveh);
}

void MainUtility::onCreate() {
    // Stands before the early return below, so the flag is cleared at every creation and not only
    // on the first run.
    SavePointRun::Playfromsavepoint = false;
    // Only a store without the marker is new: a marker damaged into another value or type must
    // not write the starting coins over a player's balance.
    if (prefs().has(keys::FirstRun.name)) return;
    PrefsStore& store = prefs();
    // Once this marker exists, the check above skips the whole block, so a default added here
    // later does not reach players who already have it. The open-level count is not among these
    // values; LevelSelect seeds it itself.
    store.setInt(keys::FirstRun.name, keys::kOn);
    store.setInt(keys::level(0), keys::kOn);
    store.setInt(keys::AmbientSound.name, keys::kOn);
    store.setInt(keys::Sea.name, keys::kOn);
    store.setInt(keys::truck(0), keys::kOn);
    store.setInt(keys::AmplifyColor.name, keys::kOn);
    store.setFloat(keys::ViewDistance.name, kFirstViewDistance);
    // The starting balance comes from the described field startingScore, so scene data can set it.
    store.setInt(keys::Coins.name, startingScore);
}

void MainUtility::onUpdate() {
    if (!developerKeys || !input().keyDown("E")) return;
    // Saturating addition keeps repeated presses from overflowing the balance: near the top of the
    // range it stays at the limit and does not wrap to a negative number.
    prefs().setInt(keys::Coins.name, saturatingAdd(prefs().getInt(keys::Coins.name), kDeveloperCoins));
}

void MainUtility::Exit() { runtime().app().quitRequested = true; }

void MainUtility::SetTrue(SceneObject* target) {
    if (target) target->setActive(true);
    else Log::warning("MainUtility: SetTrue without a target");
}

void MainUtility::SetFalse(SceneObject* target) {
    if (target) target->setActive(false);
    else Log::warning("MainUtility: SetFalse without a target");
}

void MainUtility::ToggleObject(SceneObject* target) {
    // Flips the object's own active flag, so the result does not depend on whether a parent is
    // hidden.
    if (target) target->setActive(!target->activeSelf());
    else Log::warning("MainUtility: ToggleObject without a target");
}

void MainUtility::setTrueAt(const std::string& path) { SetTrue(objectAtPath(runtime(), path, "MainUtility.SetTrue")); }
void MainUtility::setFalseAt(const std::string& path) { SetFalse(objectAtPath(runtime(), path, "MainUtility.SetFalse")); }
void MainUtility::toggleObjectAt(const std::string& path) {
    ToggleObject(objectAtPath(runtime(), path, "MainUtility.ToggleObject"));
}

void MainUtility::LoadLevel(const std::string& scene) { runtime().loadScene(scene); }

void MainUtility::OpenURL(const std::string& url) {
    LinkOpener* opener = runtime().services().find<LinkOpener>();
    if (!opener) {
        Log::warning("MainUtility: no link opener for " + url);
        return;
    }
    opener->open(url);
}

// Goes through OpenURL, so a missing link opener is handled the same way for both buttons.
void MainUtility::PrivacyLink() { OpenURL(AdData::policylink); }

void MainUtility::Destroyveh() {
    if (UpgradeSystem* panel = UpgradeSystem::instance.get()) {
        if (SceneObject* stand = panel->Spwanpoint_vehicle.get()) stand->setActive(false);
    } else {
        Log::warning("MainUtility: no upgrade panel");
    }
    // Runs whether or not the panel was found, so the shown truck is removed even when there is no
    // stand to hide.
    if (SceneObject* shown = runtime().findWithTag("Player")) shown->destroy();
}

}  // namespace th
