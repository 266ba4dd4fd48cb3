// The level's pause menu and the resume-from-save-point offer with its countdown.
#pragma once

#include <string>

#include "engine/describe.h"
#include "engine/widgets.h"
#include "progress/save_point_flag.h"

namespace th {

class ItemManager;

class Pause : public Behaviour {
    TH_BEHAVIOUR(Pause)
   public:
    static void describe(TypeBuilder<Pause>& b);

    static Ref<Pause> mee;
    // Set once a save point was reached in this run: the next fail becomes a resume offer. The
    // variable lives beside the menu, which clears it too.
    static inline bool& Playfromsavepoint = SavePointRun::Playfromsavepoint;

    // Length of the resume offer in seconds of scaled time.
    static constexpr float kResumeSeconds = 7.0f;

    ObjectRef PauseMenu;
    Ref<Text> ScoreText;
    // The resume-offer panel, inactive as authored.
    ObjectRef Resumepage;
    Ref<Image> Resumefillimg;
    Ref<Text> Resumetimertext;
    Ref<ItemManager> manager;
    // Countdown left; never set back within a run, so a second offer continues from here.
    float timervalue = kResumeSeconds;

    void SetPause();
    void Resume();
    void Retry();
    void Exit(const std::string& scene);
    void LFpage();
    void Resumeplaynow();
    void Hideresumepage();

    void onCreate() override;
    void onStart() override;
    void onFixedUpdate() override;

   private:
    // Ends the save-point run and restores normal time.
    void clearRun();
    // Hides the running time and shows the level-fail panel of the registered level controller.
    static void showFailPanel();
};

}  // namespace th
