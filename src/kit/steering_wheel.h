// The on-screen steering wheel: turned by dragging the pointer around its centre, it springs
// back to the centre when let go. Its value is the angle over the maximum angle, in -1..1.
#pragma once

#include "engine/describe.h"
#include "engine/widgets.h"

namespace th {

class SteeringWheel : public Behaviour {
    TH_BEHAVIOUR(SteeringWheel)
   public:
    static void describe(TypeBuilder<SteeringWheel>& b) {
        b.field("value", &SteeringWheel::value)
            .field("angle", &SteeringWheel::angle)
            .field("maximumSteeringAngle", &SteeringWheel::maximumSteeringAngle)
            .field("releaseSpeed", &SteeringWheel::releaseSpeed)
            .field("held", &SteeringWheel::held);
    }

    float value = 0;  // read only: angle / maximumSteeringAngle, clamped to -1..1
    float angle = 0;  // degrees, clockwise on screen (steering right) positive
    float maximumSteeringAngle = 200.0f;
    float releaseSpeed = 300.0f;  // degrees per second back to the centre once let go
    bool held = false;
    // Touch area on the 1920x1080 canvas; a widget on the same object (the wheel's image) wins.
    Rect rect{1460, 620, 360, 360};

    Rect area() const;
    // Clamped value, as the driving input reads it.
    float clampedValue() const { return value; }

    void onUpdate() override;

   private:
    float grabAngle_ = 0;  // pointer angle around the centre at the last frame of the drag
};

}  // namespace th
