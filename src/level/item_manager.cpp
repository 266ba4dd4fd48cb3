// Level start, timer, fuel routine and best-time keeping of the level manager.
#include "level/item_manager.h"

#include <cmath>

#include "engine/log.h"
#include "engine/math.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "kit/upgrade_loader.h"
#include "level/level_controller.h"
#include "level/pause.h"
#include "progress/best_time_text.h"
#include "progress/keys.h"

namespace th {

namespace {

// Runs a level's bookkeeping: the coin total, the fuel drain, the running time and the stored best
// time. onStart settles the fuel interval first, then levelStart sets the time origin, loads the
// coins and launches FuelValue, which loops on its own timer. Each frame onUpdate lets TimeUP
// derive minutes and seconds from the scaled clock, and SaveBestTime later stores those same two
// fields. The out-of-fuel panel and its slow motion are switched on in FuelValue and off in
// closeOutOfFuelPanel.
const char* activeText(const ObjectRef& object) {
    const SceneObject* o = object.get();
    return o && o->activeSelf() ? "true" : "false";
}

// Checks activeInHierarchy, so a page left active under a hidden parent does not count as open.
// Without a Pause or a page the answer is false and fuel keeps draining.
bool resumeOfferOpen() {
    const Pause* pause = Pause::mee.get();
    const SceneObject* page = pause ? pause->Resumepage.get() : nullptr;
    return page && page->activeInHierarchy();
}

}  // namespace

void ItemManager::describe(TypeBuilder<ItemManager>& b) {
    b.field("TotalScore", &ItemManager::TotalScore)
        .field("ScoreText", &ItemManager::ScoreText)
        .field("FinishMenuText", &ItemManager::FinishMenuText)
        .field("FuelSlider", &ItemManager::FuelSlider)
        .field("FuelText", &ItemManager::FuelText)
        .field("TotalFuel", &ItemManager::TotalFuel)
        .field("FualInterval", &ItemManager::FualInterval)
        .field("Alarm", &ItemManager::Alarm)
        .field("finishMenu", &ItemManager::finishMenu)
        .field("bestTime", &ItemManager::bestTime)
        .field("currentTime", &ItemManager::currentTime)
        .field("lc_score", &ItemManager::lc_score)
        .field("Timepause", &ItemManager::Timepause)
        .field("startTime", &ItemManager::startTime)
        .field("textTime", &ItemManager::textTime)
        .field("guiTime", &ItemManager::guiTime)
        .field("minutes", &ItemManager::minutes)
        .field("seconds", &ItemManager::seconds)
        .op("AddScore", &ItemManager::AddScore)
        .op("TimeUP", &ItemManager::TimeUP)
        .op("SaveBestTime", &ItemManager::SaveBestTime)
        .op("ReadBestTime", &ItemManager::ReadBestTime)
        .op("ReadCurrentTIme", &ItemManager::ReadCurrentTIme)
        .routine("FuelValue", &ItemManager::FuelValue);
}

// The interval is taken before levelStart because FuelValue uses it for its very first wait.
void ItemManager::onStart() {
    takeFuelIntervalFromUpgrades();
    startRoutine(levelStart());
}

void ItemManager::applyFuelInterval(Runtime& runtime, float seconds) {
    ItemManager* manager = runtime.findObjectOfType<ItemManager>();
    if (!manager) return;
    // Written as a negated test so that NaN is refused too; seconds <= 0 would let it through.
    if (!(seconds > 0)) {
        Log::warning("ItemManager: fuel interval " + formatFloat(seconds) + " refused");
        return;
    }
    // A running FuelValue picks this up at its next wait; the wait in progress keeps its old
    // length.
    manager->FualInterval = seconds;
}

void ItemManager::takeFuelIntervalFromUpgrades() {
    for (UpgradeLoader* loader : runtime().findObjectsOfType<UpgradeLoader>()) {
        // A loader that has not run yet, or ran without a positive interval, gets the callback
        // instead, unless it already has one. With several finished loaders the last one found
        // decides the interval.
        if (loader->applied && loader->fuelInterval > 0)
            FualInterval = loader->fuelInterval;
        else if (!loader->applyFuelInterval)
            loader->applyFuelInterval = &ItemManager::applyFuelInterval;
    }
}

Routine ItemManager::levelStart() {
    // The origin is in scaled time, so the level timer slows in slow motion and stands still while
    // the time scale is 0.
    startTime = float(nanosToSeconds(clock().scaledNow()));
    // Assigns rather than adds: the stored balance replaces whatever total the field held before.
    TotalScore = prefs().getInt(keys::Coins.name);
    if (Text* text = ScoreText.get()) text->text = std::to_string(TotalScore);
    Log::info("---- itemmanagaer start --- ");
    if (Slider* slider = FuelSlider.get()) slider->setValue(float(TotalFuel));
    startRoutine(FuelValue());
    // Idles for the life of the behaviour.
    for (;;) co_await WaitSeconds{3};
}

void ItemManager::onUpdate() {
    if (!Timepause) TimeUP();
}

void ItemManager::AddScore(int value) {
    // Saturates so that a huge total stays at the limit instead of overflowing. Only the running
    // total changes here; the stored balance is not written.
    TotalScore = saturatingAdd(TotalScore, value);
    Log::info("score added--- " + std::to_string(value));
    if (Text* text = ScoreText.get()) text->text = std::to_string(TotalScore);
}

// Splits the elapsed time into whole minutes and whole seconds: 125.7 s gives minutes 2 and
// seconds floor(5.7) = 5.
void ItemManager::TimeUP() {
    guiTime = float(nanosToSeconds(clock().scaledNow())) - startTime;
    minutes = std::floor(guiTime / 60.0f);
    seconds = std::floor(std::fmod(guiTime, 60.0f));
    // textMade_ forces the first pass: at 0 minutes and 0 seconds every cached value still equals
    // its initial one, and textTime would stay empty.
    if (!textMade_ || minutes != textMinutes_ || seconds != textSeconds_ || textTime != madeText_) {
        textTime = bestTimeText(minutes, seconds);
        textMinutes_ = minutes;
        textSeconds_ = seconds;
        madeText_ = textTime;
        textMade_ = true;
    }
    // Written on every call, not just when the text is remade, so a label assigned or altered
    // later still shows the time.
    if (LevelController* lc = LevelController::instance.get())
        if (Text* text = lc->timerText.get()) text->text = textTime;
}

// The gauge's value as a whole number; without a gauge the fuel itself.
void ItemManager::showFuel() {
    Slider* slider = FuelSlider.get();
    if (slider) slider->setValue(float(TotalFuel));
    // Reads the value back from the slider after setting it, so the label agrees with the gauge.
    if (Text* text = FuelText.get()) text->text = formatFloat(slider ? slider->value() : float(TotalFuel));
}

void ItemManager::closeOutOfFuelPanel() {
    SceneObject* panel = finishMenu.get();
    // With no panel, or one already hidden, the time scale is left alone as well, so callers may
    // call this at any time.
    if (!panel || !panel->activeSelf()) return;
    panel->setActive(false);
    // Only the panel's own slow motion: a pause (time scale 0) stays a pause.
    if (runtime().clock().timeScale() == kOutOfFuelTimeScale) runtime().clock().setTimeScale(1);
}

// Loops without end, reading FualInterval afresh for each wait. Starting from 100 at 0.3 s, the
// panel opens on the 101st decrement, after about 30.3 s of scaled time.
Routine ItemManager::FuelValue() {
    for (;;) {
        co_await WaitSeconds{FualInterval};
        // While the resume offer is open there is no truck: nothing burns fuel.
        if (resumeOfferOpen()) continue;
        TotalFuel -= 1;
        showFuel();
        // Zero still counts as fuel; the tank is empty from -1 on. While it stays below zero each
        // pass opens the panel and sets the slow motion again, so a refuel has to raise TotalFuel
        // to end this.
        if (TotalFuel >= 0) continue;
        // Once the run has ended (finished, failed for good, given up) its result panel is the
        // one end state: an empty tank neither opens its panel over it nor slows the time.
        if (LevelController::runEnded()) continue;
        LevelController* lc = LevelController::instance.get();
        if (SceneObject* panel = finishMenu.get()) panel->setActive(true);
        if (Text* text = FinishMenuText.get()) text->text = std::to_string(TotalScore);
        Log::info(std::string("fuel <0 ") + (lc ? activeText(lc->levelcompletepage) : "false") + " " +
                  (lc ? activeText(lc->levelfailpage) : "false"));
        runtime().clock().setTimeScale(kOutOfFuelTimeScale);
    }
}

// The run replaces the stored time when it has fewer whole minutes, or the same minutes and
// fewer seconds.
void ItemManager::SaveBestTime() {
    PrefsStore& store = prefs();
    const int level = store.getInt(keys::LevelID.name);
    const std::string minutesKey = keys::minutes(level);
    const std::string secondsKey = keys::seconds(level);
    // The flag tells a level with no stored time from one with a stored time of zero. The first
    // run is therefore saved without a comparison.
    if (!keys::isOn(store.getInt(keys::first(level)))) {
        store.setFloat(minutesKey, minutes);
        store.setFloat(secondsKey, seconds);
        store.setInt(keys::first(level), keys::kOn);
        return;
    }
    const float storedMinutes = store.getFloat(minutesKey);
    const float storedSeconds = store.getFloat(secondsKey);
    // With 2:05 stored, a run of 1:59 replaces it, while 2:10 or an equal 2:05 leaves it as it is.
    if (beatsBestTime(storedMinutes, storedSeconds, minutes, seconds)) {
        store.setFloat(minutesKey, minutes);
        store.setFloat(secondsKey, seconds);
    }
}

std::string ItemManager::ReadBestTime() {
    const int level = prefs().getInt(keys::LevelID.name);
    return bestTimeText(prefs().getFloat(keys::minutes(level)), prefs().getFloat(keys::seconds(level)));
}

// Formats what TimeUP last computed, so the result stands still while Timepause is set.
std::string ItemManager::ReadCurrentTIme() { return bestTimeText(minutes, seconds); }

}  // namespace th
