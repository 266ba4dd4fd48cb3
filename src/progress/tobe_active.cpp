// Activation follower.
#include "progress/tobe_active.h"

#include "engine/log.h"

namespace th {

// Copies this behaviour's enabled state onto menuset; an empty reference logs an error on enable
// and is ignored on disable.
void TobeActive::onEnable() {
    if (SceneObject* follower = menuset.get()) follower->setActive(true);
    else Log::error("TobeActive on " + object().name() + ": menuset is not wired");
}

void TobeActive::onDisable() {
    if (SceneObject* follower = menuset.get()) follower->setActive(false);
}

}  // namespace th
