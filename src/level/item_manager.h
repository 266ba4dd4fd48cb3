// The level manager: running coin total, fuel drain, level timer and best times of a level scene.
#pragma once

#include <string>

#include "engine/describe.h"
#include "engine/media.h"
#include "engine/widgets.h"

namespace th {

class ItemManager : public Behaviour {
    TH_BEHAVIOUR(ItemManager)
   public:
    static void describe(TypeBuilder<ItemManager>& b);

    // Coins the player holds during the level; starts from the stored balance.
    int TotalScore = 0;
    Ref<Text> ScoreText;
    // Shows TotalScore on the out-of-fuel panel.
    Ref<Text> FinishMenuText;
    Ref<Slider> FuelSlider;
    Ref<Text> FuelText;
    int TotalFuel = 100;
    // Seconds between two fuel decrements; the truck's fuel upgrade replaces it at level start.
    float FualInterval = 0.3f;
    Ref<AudioSource> Alarm;
    // The out-of-fuel panel.
    ObjectRef finishMenu;
    Ref<Text> bestTime;
    Ref<Text> currentTime;
    Ref<Text> lc_score;
    // Freezes the timer display; the clock keeps its origin.
    bool Timepause = false;
    float startTime = 0;
    std::string textTime;
    float guiTime = 0;
    float minutes = 0;
    float seconds = 0;

    // Scaled time scale while the out-of-fuel panel is up (slow motion).
    static constexpr float kOutOfFuelTimeScale = 0.4343f;

    // The truck's upgrade loader hands its fuel interval here (a truck template option): it goes
    // to the scene's level manager. Refused with a warning when not positive.
    static void applyFuelInterval(Runtime& runtime, float seconds);

    // Hides the out-of-fuel panel and, when its slow motion is still on, restores normal time.
    void closeOutOfFuelPanel();

    void AddScore(int value);
    void TimeUP();
    Routine FuelValue();
    void SaveBestTime();
    std::string ReadBestTime();
    std::string ReadCurrentTIme();

    void onStart() override;
    void onUpdate() override;

   private:
    Routine levelStart();
    // Takes the fuel interval of an upgrade loader that already ran, and asks the others to hand
    // theirs over when they run: the truck may start before or after this behaviour.
    void takeFuelIntervalFromUpgrades();
    void showFuel();

    // What textTime was last made from, so the text is made again only when the shown second
    // changes (or something else wrote textTime).
    float textMinutes_ = 0, textSeconds_ = 0;
    std::string madeText_;
    bool textMade_ = false;
};

}  // namespace th
