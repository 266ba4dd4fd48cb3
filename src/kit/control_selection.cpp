// The control-scheme buttons.
#include "kit/control_selection.h"

#include "engine/log.h"
#include "engine/prefs_store.h"

namespace th {

// Gives each wired button a handler that calls SetControl with its own scheme number, which ends
// as one integer in the preferences. A handler resolves its reference at press time and does
// nothing if that yields null.
void ControlSelection::onStart() {
    auto connect = [this](Ref<Button>& button, int scheme) {
        if (Button* widget = button.get())
            widget->onClick.add([self = ref<ControlSelection>(), scheme] {
                if (ControlSelection* selection = self.get()) selection->SetControl(scheme);
            });
    };
    connect(arrowsButton, kArrows);
    connect(wheelButton, kSteeringWheel);
    connect(tiltButton, kTilt);
}

void ControlSelection::SetControl(int scheme) {
    // Relies on the constants being consecutive: 0 to 2 pass, 3 is refused.
    if (scheme < kArrows || scheme > kTilt) {
        Log::warning("ControlSelection: control scheme " + std::to_string(scheme) + " refused");
        return;
    }
    prefs().setInt("Controll", scheme);
}

}  // namespace th
