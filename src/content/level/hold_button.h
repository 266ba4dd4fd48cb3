// Press and hold for an on-screen driving button: a pointer going down on the button calls
// one operation, every frame while it stays down another (optional), and letting go a third.
// Each button follows its own contact, so several fingers (the mouse is one) hold several
// buttons at once; a release and a new press within one frame are a release and a press.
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

    int contact_ = 0;  // serial of the contact holding the button
};

}  // namespace th::content
