// The control-scheme buttons: arrows, steering wheel or tilt, stored in "Controll".
#pragma once

#include "engine/describe.h"
#include "engine/widgets.h"

namespace th {

class ControlSelection : public Behaviour {
    TH_BEHAVIOUR(ControlSelection)
public:
    static void describe(TypeBuilder<ControlSelection>& b) {
        b.field("arrowsButton", &ControlSelection::arrowsButton)
            .field("wheelButton", &ControlSelection::wheelButton)
            .field("tiltButton", &ControlSelection::tiltButton)
            .op("SetControl", &ControlSelection::SetControl);
    }

    static constexpr int kArrows = 0;
    static constexpr int kSteeringWheel = 1;
    static constexpr int kTilt = 2;

    // Each stores its scheme when pressed.
    Ref<Button> arrowsButton;
    Ref<Button> wheelButton;
    Ref<Button> tiltButton;

    // Stores the scheme number unchanged; numbers other than 0, 1 and 2 are refused.
    void SetControl(int scheme);

    void onStart() override;
};

}  // namespace th
