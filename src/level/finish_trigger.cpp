// The finish: unlock, coins, best time, the complete panel and stopping the truck.
#include "level/finish_trigger.h"

#include "ads/ad_calls.h"
#include "engine/collider.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/physics.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "kit/vehicle_audio.h"
#include "kit/vehicle_controller.h"
#include "level/ghost_recorder.h"
#include "level/item_manager.h"
#include "level/level_controller.h"
#include "level/pause.h"
#include "progress/keys.h"

namespace th {

// Ends the run the first time an object tagged Player or Item enters the area. onTriggerEnter
// unlocks and pays at once, then hands over to two timed paths: CallLevelcomplete, which opens the
// panel after a short delay, and the Finishing routine, which records the time and later freezes
// the truck. Entered is the latch that turns later contacts away, and manager, wired or looked up
// in onStart, carries the coins and times.
Ref<FinishTrigger> FinishTrigger::instance;

void FinishTrigger::describe(TypeBuilder<FinishTrigger>& b) {
    b.field("AwardedScore", &FinishTrigger::AwardedScore)
        .field("Entered", &FinishTrigger::Entered)
        .field("manager", &FinishTrigger::manager)
        .op("CallLevelcomplete", &FinishTrigger::CallLevelcomplete)
        .routine("Finishing", &FinishTrigger::Finishing)
        .staticField("instance", &instance)
        .statics([] { instance = {}; });
}

void FinishTrigger::onStart() {
    instance = ref<FinishTrigger>();
    if (manager) return;
    if (ItemManager* found = runtime().findObjectOfType<ItemManager>()) manager = found->ref<ItemManager>();
}

void FinishTrigger::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("Player") && !other.object().compareTag("Item")) return;
    if (Entered) return;
    ItemManager* m = manager.get();
    if (m)
        if (AudioSource* alarm = m->Alarm.get()) alarm->play();
    if (VehicleAudio* audio = VehicleAudio::instance.get())
        if (AudioSource* engine = audio->engineSound.get()) engine->stop();

    PrefsStore& store = prefs();
    const int level = store.getInt(keys::LevelID.name);
    // Only finishing the highest unlocked level moves the mark: level 4 with 4 stored writes 5,
    // while replaying level 2 leaves the 4 alone.
    if (level >= store.getInt(keys::Levelsunlocked.name)) store.setInt(keys::Levelsunlocked.name, level + 1);
    if (m) {
        // The stored coins are overwritten with the manager's total, so the award has to go into
        // TotalScore first.
        m->TotalScore = saturatingAdd(m->TotalScore, AwardedScore);
        store.setInt(keys::Coins.name, m->TotalScore);
    } else {
        Log::warning("FinishTrigger: no ItemManager; the coins of this run are not stored");
    }
    Entered = true;
    // A truck that coasted in on an empty tank: the complete panel replaces the out-of-fuel one.
    if (m) m->closeOutOfFuelPanel();
    if (LevelController* lc = LevelController::instance.get())
        if (Text* timer = lc->timerText.get()) timer->object().setActive(false);
    // The string is the op name registered in describe, so the two must change together.
    invoke("CallLevelcomplete", kCompletePanelDelay);
    ads::showAd(AdData::AddDelay, "LC");
    startRoutine(Finishing());
}

Routine FinishTrigger::Finishing() {
    if (ItemManager* m = manager.get()) {
        // Saved before the texts are filled, so the best time read back below can already include
        // this run.
        m->SaveBestTime();
        if (GhostRecorder* recorder = GhostRecorder::instance.get()) recorder->RunFinished(m->guiTime);
        if (Text* text = m->bestTime.get()) text->text = m->ReadBestTime();
        if (Text* text = m->currentTime.get()) text->text = m->ReadCurrentTIme();
        if (Text* text = m->lc_score.get()) text->text = std::to_string(m->TotalScore);
    }
    co_await WaitSeconds{kStopDelay};
    // With control off the controller takes motor, steering and handbrake as zero. The kinematic
    // body then makes its physics step report zero speed and return before it sets wheel forces.
    if (VehicleController* vehicle = runtime().findObjectOfType<VehicleController>())
        vehicle->controlEnabled = false;
    if (SceneObject* player = runtime().findWithTag("Player"))
        if (RigidBody* body = player->attachedBody()) body->setKinematic(true);
}

void FinishTrigger::CallLevelcomplete() {
    LevelController* lc = LevelController::instance.get();
    if (!lc) return;
    Pause::Playfromsavepoint = false;
    if (SceneObject* page = lc->levelcompletepage.get()) page->setActive(true);
}

}  // namespace th
