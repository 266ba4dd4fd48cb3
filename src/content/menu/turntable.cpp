// Turning on scaled time, so a paused menu holds the truck still.
#include "content/menu/turntable.h"

#include <cmath>

#include "engine/runtime.h"

namespace th::content {

void Turntable::onUpdate() {
    if (std::isfinite(degreesPerSecond)) heading = std::fmod(heading + degreesPerSecond * deltaTime(), 360.0f);
    if (!std::isfinite(heading)) heading = 0;
    const Quat turn = Quat::euler(0, heading, 0);
    if (SceneObject* at = point.get()) at->transform().setRotation(turn);
    if (SceneObject* truck = runtime().findWithTag("Player")) truck->transform().setRotation(turn);
}

}  // namespace th::content
