// The demo scene's one behaviour: a point counter kept in the store, a button that adds a
// point, a bonus panel shown from a threshold on, and a sound toggle and volume slider saved
// as preferences.
#pragma once

#include <string>

#include "engine/describe.h"
#include "engine/widgets.h"

namespace th::console {

class DemoBoard : public Behaviour {
    TH_BEHAVIOUR(DemoBoard)
public:
    static void describe(TypeBuilder<DemoBoard>& b) {
        b.field("points", &DemoBoard::points)
            .field("bonusAt", &DemoBoard::bonusAt)
            .field("title", &DemoBoard::title)
            .field("label", &DemoBoard::label)
            .field("bonus", &DemoBoard::bonus)
            .field("sound", &DemoBoard::sound)
            .field("volume", &DemoBoard::volume)
            .field("add", &DemoBoard::add)
            .op("AddPoint", &DemoBoard::AddPoint)
            .op("AddPoints", &DemoBoard::AddPoints)
            .op("SetTitle", &DemoBoard::SetTitle)
            .op("Clear", &DemoBoard::Clear)
            .staticField("starts", &DemoBoard::starts)
            .staticField("instance", &DemoBoard::instance)
            .statics([] {
                DemoBoard::starts = 0;
                DemoBoard::instance = {};
            });
    }

    static constexpr const char* kPointsKey = "demo.points";
    static constexpr const char* kSoundKey = "demo.sound";
    static constexpr const char* kVolumeKey = "demo.volume";

    int points = 0;
    int bonusAt = 3;  // the bonus panel shows from this many points on
    std::string title = "Demo";
    Ref<Text> label;
    ObjectRef bonus;
    Ref<Toggle> sound;
    Ref<Slider> volume;
    Ref<Button> add;

    // Boards created since the process started: a restart puts it back to 0.
    static int starts;
    static Ref<DemoBoard> instance;

    void onCreate() override;
    void AddPoint() { AddPoints(1); }
    void AddPoints(int count);
    void SetTitle(std::string text);
    void Clear();

private:
    void show();
};

}  // namespace th::console
