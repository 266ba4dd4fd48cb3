// Turning on scaled time, so a paused menu holds the truck still.
#include "content/menu/turntable.h"

#include <cmath>

#include "engine/runtime.h"
#include "kit/vehicle_controller.h"

namespace th::content {

// Advances the heading by scaled time, then gives the stand's point and the tagged truck the same
// rotation, and corrects the truck's height. A non-finite speed skips the step, and a non-finite
// heading restarts at 0, so neither reaches the rotation. fmod wraps a full turn: 359 plus a step
// of 2 becomes 1.
void Turntable::onUpdate() {
    if (std::isfinite(degreesPerSecond))
        heading = std::fmod(heading + degreesPerSecond * deltaTime(), 360.0f);
    if (!std::isfinite(heading)) heading = 0;
    const Quat turn = Quat::euler(0, heading, 0);
    if (SceneObject* at = point.get()) at->transform().setRotation(turn);
    SceneObject* truck = runtime().findWithTag("Player");
    if (!truck) return;
    truck->transform().setRotation(turn);
    if (const auto* controller = truck->get<VehicleController>()) {
        const TruckModel& m = controller->model();
        Vec3 at = truck->transform().position();
        // Puts the wheel bottoms at standTop: with rest length 0.5, connection height 0.2 and
        // radius 0.4 the truck sits 0.7 above it, so the wheel centres hang at 0.7 + 0.2 - 0.5 =
        // 0.4, exactly one radius up.
        at.y = standTop + m.suspensionRestLength - m.connectionHeight + m.wheelRadius;
        truck->transform().setPosition(at);
    }
}

}  // namespace th::content
