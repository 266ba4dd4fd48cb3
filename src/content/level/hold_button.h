// Press and hold for an on-screen driving button: the pointer going down on the button calls
// one operation, every frame while it stays down another (optional), and letting go a third.
// The button's own click calls the press operation too, so a console or test press works.
#pragma once

#include <string>

#include "engine/describe.h"

namespace th::content {

class HoldButton : public Behaviour {
    TH_BEHAVIOUR(HoldButton)
public:
    static void describe(TypeBuilder<HoldButton>& b) { b.field("held", &HoldButton::held); }

    struct Call {
        std::string operation;  // empty: nothing
        Arg argument;
    };

    Ref<Behaviour> target;
    Call press, hold, release;
    bool held = false;  // read only

    void onUpdate() override;
    void onDisable() override;

private:
    void call(const Call& c);
};

}  // namespace th::content
