// Leaving the first scene for the menu once the remote data has had its time.
#include "content/first_scene_deadline.h"

#include <cstdio>

#include "ads/ad_data.h"
#include "content/scene_names.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "remote/game_promotion.h"

namespace th::content {

void FirstSceneDeadline::onStart() { started_ = std::chrono::steady_clock::now(); }

void FirstSceneDeadline::onUpdate() {
    Runtime& rt = runtime();
    // Does nothing once another scene is current or a load is already under way, so the menu is
    // not requested twice.
    if (rt.sceneIndex() != kFirstSceneIndex || rt.sceneLoadPending()) return;
    if (GamePromotion* promotion = GamePromotion::mee.get())
        if (SceneObject* panel = promotion->GamePromotion_obj.get(); panel && panel->activeInHierarchy()) return;
    // Time spent on an open promotion panel counts too: with a 5 s wait, a panel closed at 9 s
    // lets the next update go on at once, unless a load is pending by then.
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    if (waited < waitSeconds) return;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", waitSeconds);
    Log::info(std::string("First scene: no decision from the remote data after ") + seconds +
              " s; going on to the menu (later answers are still applied)");
    if (AdData* ad = AdData::mee.get())
        if (SceneObject* logo = ad->logo.get()) logo->setActive(false);
    rt.loadScene(kMenuSceneIndex);
    // One request is enough; disabling the behaviour keeps later frames from logging and loading
    // again.
    setEnabled(false);
}

}  // namespace th::content
