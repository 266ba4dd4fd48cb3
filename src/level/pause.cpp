// Pause menu actions and the resume-offer countdown.
#include "level/pause.h"

#include <cmath>

#include "ads/ad_calls.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "level/item_manager.h"
#include "level/level_controller.h"

namespace th {

Ref<Pause> Pause::mee;

void Pause::describe(TypeBuilder<Pause>& b) {
    b.field("PauseMenu", &Pause::PauseMenu)
        .field("ScoreText", &Pause::ScoreText)
        .field("Resumepage", &Pause::Resumepage)
        .field("Resumefillimg", &Pause::Resumefillimg)
        .field("Resumetimertext", &Pause::Resumetimertext)
        .field("manager", &Pause::manager)
        .field("timervalue", &Pause::timervalue)
        .op("SetPause", &Pause::SetPause)
        .op("Resume", &Pause::Resume)
        .op("Retry", &Pause::Retry)
        .op("Exit", &Pause::Exit)
        .op("LFpage", &Pause::LFpage)
        .op("Resumeplaynow", &Pause::Resumeplaynow)
        .op("Hideresumepage", &Pause::Hideresumepage)
        .staticField("mee", &mee)
        .staticField("Playfromsavepoint", &Playfromsavepoint)
        .statics([] {
            mee = {};
            Playfromsavepoint = false;
        });
}

void Pause::onCreate() { mee = ref<Pause>(); }

void Pause::onStart() {
    if (ItemManager* found = runtime().findObjectOfType<ItemManager>()) manager = found->ref<ItemManager>();
}

void Pause::SetPause() {
    // A result panel (complete or fail) is the end of the run: the pause menu does not open over
    // it. Before the panel shows (the finish's short wait) the pause still holds everything.
    if (LevelController::resultShown()) return;
    if (Text* text = ScoreText.get()) {
        const ItemManager* m = manager.get();
        text->text = std::to_string(m ? m->TotalScore : 0);
    }
    if (SceneObject* menu = PauseMenu.get()) menu->setActive(true);
    runtime().clock().setTimeScale(0);
}

void Pause::Resume() {
    runtime().clock().setTimeScale(1);
    if (SceneObject* menu = PauseMenu.get()) menu->setActive(false);
}

void Pause::clearRun() {
    Playfromsavepoint = false;
    runtime().clock().setTimeScale(1);
}

void Pause::Retry() {
    clearRun();
    runtime().loadScene(runtime().sceneName());
}

void Pause::Exit(const std::string& scene) {
    clearRun();
    runtime().loadScene(scene);
}

void Pause::showFailPanel() {
    LevelController* lc = LevelController::instance.get();
    if (!lc) return;
    // One end state at a time: a tank that ran dry before the fail closes its panel.
    if (Pause* pause = mee.get())
        if (ItemManager* m = pause->manager.get()) m->closeOutOfFuelPanel();
    if (Text* timer = lc->timerText.get()) timer->object().setActive(false);
    if (SceneObject* page = lc->levelfailpage.get()) page->setActive(true);
}

// Giving up closes the offer too: left open, its countdown ran on behind the fail panel and its
// watch-video button could still bring a truck back under it.
void Pause::LFpage() {
    clearRun();
    Hideresumepage();
    showFailPanel();
}

void Pause::Resumeplaynow() { ads::showRewardVideo(RewardAdCall::Health_reward); }

void Pause::Hideresumepage() {
    if (SceneObject* page = Resumepage.get()) page->setActive(false);
}

void Pause::onFixedUpdate() {
    SceneObject* page = Resumepage.get();
    if (!page || !page->activeInHierarchy()) return;
    timervalue -= deltaTime();
    if (Image* fill = Resumefillimg.get()) fill->fillAmount = timervalue / kResumeSeconds;
    // int() turns a -0 from ceil into a plain 0.
    if (Text* text = Resumetimertext.get()) text->text = std::to_string(int(std::ceil(timervalue)));
    if (timervalue > 0) return;
    page->setActive(false);
    if (LevelController::instance) {
        showFailPanel();
        Playfromsavepoint = false;
    }
}

}  // namespace th
