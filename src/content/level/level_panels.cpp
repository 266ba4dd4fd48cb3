// The level's panels: level complete, level failed, pause menu, resume offer and out of fuel.
// Each has a way to play the level again and a way back to the menu; level complete also a way
// on to the next level. The end panels sound as they open.
#include "ads/reward_ad_call.h"
#include "content/level/level_scene_parts.h"
#include "content/level/next_level_offer.h"
#include "content/scene_names.h"
#include "content/ui/ui_builder.h"
#include "engine/media.h"
#include "level/pause.h"

namespace th::content::level {
namespace {

constexpr Rect kPanel{460, 190, 1000, 700};

// Each panel dims the whole game behind its card, so no HUD widget peeks out around it.
SceneObject& panel(SceneObject& canvas, const std::string& name, const std::string& title) {
    SceneObject& p = ui::modalPanel(canvas, name, kPanel, false);
    ui::text(p, "Title", {560, 220, 800, 90}, title, 64);
    return p;
}

// A sound that plays each time the panel opens.
void openingSound(SceneObject& p, const char* clip) {
    auto& sound = p.add<AudioSource>();
    sound.clip = clip;
    sound.playOnAwake = true;
}

// Retry and Menu along the bottom of a panel.
void leaveButtons(SceneObject& p, Pause& pause) {
    ui::onClick(ui::button(p, "Retry", {560, 760, 360, 100}, "RETRY"), pause, "Retry");
    ui::onClick(ui::button(p, "Menu", {1000, 760, 360, 100}, "MENU"), pause, "Exit", Arg{std::string(kMenuScene)});
}

}  // namespace

Panels buildPanels(SceneObject& canvas, Pause& pause) {
    Panels out;

    SceneObject& complete = panel(canvas, "LevelComplete", "LEVEL COMPLETE");
    ui::text(complete, "BestTimeLabel", {560, 360, 400, 70}, "BEST", 40);
    out.bestTime = ui::text(complete, "BestTime", {1000, 360, 300, 70}, "00:00", 48).ref<Text>();
    ui::text(complete, "CurrentTimeLabel", {560, 450, 400, 70}, "TIME", 40);
    out.currentTime = ui::text(complete, "CurrentTime", {1000, 450, 300, 70}, "00:00", 48).ref<Text>();
    ui::text(complete, "ScoreLabel", {560, 540, 400, 70}, "COINS", 40);
    out.completeScore = ui::text(complete, "Score", {1000, 540, 300, 70}, "0", 48).ref<Text>();
    // Retry, Next level and Menu in a row; without a next level the middle stays empty.
    ui::onClick(ui::button(complete, "Retry", {510, 760, 280, 100}, "RETRY"), pause, "Retry");
    Button& next = ui::button(complete, "Next", {820, 760, 280, 100}, "NEXT LEVEL");
    ui::onClick(ui::button(complete, "Menu", {1130, 760, 280, 100}, "MENU"), pause, "Exit", Arg{std::string(kMenuScene)});
    auto& onward = complete.add<NextLevelOffer>();
    onward.nextButton = next.object().ref();
    onward.pause = pause.ref<Pause>();
    ui::onClick(next, onward, "PlayNext");
    openingSound(complete, "level_complete");
    out.complete = complete.ref();

    SceneObject& fail = panel(canvas, "LevelFail", "LEVEL FAILED");
    leaveButtons(fail, pause);
    openingSound(fail, "level_fail");
    out.fail = fail.ref();

    SceneObject& paused = panel(canvas, "PauseMenu", "PAUSED");
    ui::text(paused, "ScoreLabel", {560, 380, 400, 70}, "COINS", 40);
    out.pauseScore = ui::text(paused, "Score", {1000, 380, 300, 70}, "0", 48).ref<Text>();
    ui::onClick(ui::button(paused, "Resume", {760, 560, 400, 110}, "RESUME"), pause, "Resume");
    leaveButtons(paused, pause);
    out.pauseMenu = paused.ref();

    SceneObject& offer = panel(canvas, "ResumeOffer", "CONTINUE?");
    out.resumeFill = ui::image(offer, "Fill", {810, 330, 300, 300}, "countdown_ring", 1.0f).ref<Image>();
    out.countdown = ui::text(offer, "Countdown", {860, 430, 200, 100}, "7", 80).ref<Text>();
    // The watch-video button carries its reward: back to the save point.
    Button& watch = ui::button(offer, "WatchVideo", {560, 650, 360, 90}, "WATCH VIDEO");
    auto& health = watch.object().add<RewardAdCall>();
    health.m_enum = RewardAdCall::Health_reward;
    ui::onClick(watch, health, "CallAd_reward");
    ui::onClick(ui::button(offer, "GiveUp", {1000, 650, 360, 90}, "NO THANKS"), pause, "LFpage");
    leaveButtons(offer, pause);
    openingSound(offer, "level_fail");  // the truck is lost; the offer may bring it back
    out.resumeOffer = offer.ref();

    SceneObject& empty = panel(canvas, "OutOfFuel", "OUT OF FUEL");
    ui::text(empty, "ScoreLabel", {560, 420, 400, 70}, "COINS", 40);
    out.outOfFuelScore = ui::text(empty, "Score", {1000, 420, 300, 70}, "0", 48).ref<Text>();
    leaveButtons(empty, pause);
    openingSound(empty, "level_fail");
    out.outOfFuel = empty.ref();
    return out;
}

}  // namespace th::content::level
