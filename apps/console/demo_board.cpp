// The demo board: points, bonus panel, saved sound and volume.
#include "console/demo_board.h"

#include "engine/log.h"
#include "engine/prefs_store.h"

namespace th::console {

int DemoBoard::starts = 0;
Ref<DemoBoard> DemoBoard::instance;

// Loads the saved values and hooks the widgets that are set. The handlers hold a Ref and look the
// board up on each call, so they do nothing once it no longer resolves.
void DemoBoard::onCreate() {
    instance = ref<DemoBoard>();
    ++starts;
    points = prefs().getInt(kPointsKey);
    Ref<DemoBoard> self = instance;
    if (Button* button = add.get())
        button->onClick.add([self] {
            if (DemoBoard* board = self.get()) board->AddPoint();
        });
    if (Toggle* toggle = sound.get()) {
        // With nothing saved the sound starts on. The value is loaded before the handler is added,
        // so loading does not write it back.
        toggle->setIsOnSilently(prefs().getInt(kSoundKey, 1) != 0);
        toggle->onValueChanged.add([self](bool on) {
            if (DemoBoard* board = self.get()) board->prefs().setInt(kSoundKey, on ? 1 : 0);
        });
    }
    if (Slider* slider = volume.get()) {
        slider->setValueSilently(prefs().getFloat(kVolumeKey, 0.8f));
        slider->onValueChanged.add([self](float value) {
            if (DemoBoard* board = self.get()) board->prefs().setFloat(kVolumeKey, value);
        });
    }
    show();
    Log::info("demo board ready with " + std::to_string(points) + " points");
}

void DemoBoard::AddPoints(int count) {
    // Taken before the addition so that only the crossing is logged: with bonusAt 3, going from 2
    // to 3 logs, and 3 to 4 does not.
    const bool hadBonus = points >= bonusAt;
    points += count;
    prefs().setInt(kPointsKey, points);
    show();
    if (!hadBonus && points >= bonusAt)
        Log::info("demo bonus reached at " + std::to_string(points) + " points");
}

// The title is not written to the preferences, unlike the points.
void DemoBoard::SetTitle(std::string text) {
    title = std::move(text);
    show();
}

void DemoBoard::Clear() {
    points = 0;
    prefs().setInt(kPointsKey, 0);
    show();
}

// Must follow each change to points or title, as the label and panel are not updated otherwise.
void DemoBoard::show() {
    if (Text* text = label.get()) text->text = title + ": " + std::to_string(points) + " points";
    if (SceneObject* panel = bonus.get()) panel->setActive(points >= bonusAt);
}

}  // namespace th::console
