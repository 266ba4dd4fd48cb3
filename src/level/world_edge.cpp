// Out of the world: below the lowest ground or beyond the terrain's edge is a fail area.
#include "level/world_edge.h"

#include <cmath>

#include "engine/log.h"
#include "engine/physics.h"
#include "engine/runtime.h"
#include "level/item_manager.h"
#include "level/level_controller.h"
#include "level/levelfail_trigger.h"

namespace th {

bool WorldEdge::outside(Vec3 at) const {
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) return true;
    if (at.y < floorHeight) return true;
    return halfExtent > 0 && (std::fabs(at.x) > halfExtent || std::fabs(at.z) > halfExtent);
}

void WorldEdge::onFixedUpdate() {
    if (LevelController::runEnded()) return;
    SceneObject* truck = truck_.get();
    if (!truck) {
        truck = runtime().findWithTag("Player");
        if (!truck) return;
        truck_ = truck->ref();
    }
    if (!outside(truck->transform().position())) return;
    // The active level's fail areas are the ones alive now; any of them ends the run the same way.
    LevelfailTrigger* fail = runtime().findObjectOfType<LevelfailTrigger>();
    if (!fail) return;
    Log::info("truck left the world at " + formatFloat(truck->transform().position().y) + " m: a fail");
    fail->failRun();
    // A truck that stays (a final fail) stops where it left, rather than falling on for ever
    // with the camera behind it.
    if (!truck->markedForDestruction())
        if (RigidBody* body = truck->attachedBody()) body->setKinematic(true);
}

}  // namespace th
