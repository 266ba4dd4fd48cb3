// Fail-area entry: a final fail or a resume offer.
#include "level/levelfail_trigger.h"

#include "ads/ad_calls.h"
#include "engine/collider.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "kit/vehicle_controller.h"
#include "level/finish_trigger.h"
#include "level/item_manager.h"
#include "level/level_controller.h"
#include "level/pause.h"

namespace th {

void LevelfailTrigger::onStart() {
    ItemManager* found = runtime().findObjectOfType<ItemManager>();
    manager = found ? found->ref<ItemManager>() : Ref<ItemManager>{};
}

void LevelfailTrigger::onTriggerEnter(Collider& other) {
    if (other.object().compareTag("Player")) failRun();
}

void LevelfailTrigger::failRun() {
    FinishTrigger* finish = FinishTrigger::instance.get();
    // The run has ended (finished, or failed for good): a truck rolling on into a fail area
    // changes nothing. It once put the fail panel over the complete panel and asked for a
    // second ad.
    if (finish && finish->Entered) return;
    LevelController* lc = LevelController::instance.get();
    if (lc)
        if (Text* timer = lc->timerText.get()) timer->object().setActive(false);

    // One end state at a time: a tank that ran dry on the way here closes its panel (a respawn
    // comes back with a full tank).
    if (ItemManager* m = manager.get()) m->closeOutOfFuelPanel();

    if (Pause::Playfromsavepoint) {
        // A resume offer: the truck goes, the player may watch a video to come back.
        if (VehicleController* vehicle = runtime().findObjectOfType<VehicleController>())
            vehicle->object().destroy();
        if (Pause* pause = Pause::mee.get()) {
            if (SceneObject* page = pause->Resumepage.get()) page->setActive(true);
        } else {
            Log::warning("LevelfailTrigger: no Pause for the resume offer");
        }
        if (ItemManager* m = manager.get()) m->Timepause = true;
        return;
    }
    if (lc) {
        if (SceneObject* page = lc->levelfailpage.get()) page->setActive(true);
        Pause::Playfromsavepoint = false;
    }
    ads::showAd(AdData::AddDelay_lf, "LC");
    if (finish) finish->Entered = true;
}

}  // namespace th
