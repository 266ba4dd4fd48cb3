// The garage stand's turntable: turns the stand's point and the truck on it slowly about the
// vertical, so the player sees the truck from every side, and sets the truck's height so that
// its wheels (hanging at their rest length: the stand runs no physics) touch the stand's top.
#pragma once

#include "engine/describe.h"

namespace th::content {

class Turntable : public Behaviour {
    TH_BEHAVIOUR(Turntable)
   public:
    static void describe(TypeBuilder<Turntable>& b) {
        b.field("degreesPerSecond", &Turntable::degreesPerSecond)
            .field("heading", &Turntable::heading)
            .field("standTop", &Turntable::standTop)
            .field("point", &Turntable::point);
    }

    float degreesPerSecond = 10;  // 0 holds the truck at `heading` (pictures, tests)
    float heading = 150;          // degrees about +Y; 150 is a three-quarter view from the menu camera
    float standTop = 0;           // world height of the stand's top
    ObjectRef point;              // the stand's point; the truck tagged "Player" follows it

    void onUpdate() override;
};

}  // namespace th::content
