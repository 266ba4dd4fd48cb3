// The edge of the playable world: a truck that falls below the level's lowest ground or leaves
// the terrain's edge has nothing left to land on, so it counts as entering a fail area.
#pragma once

#include "engine/describe.h"

namespace th {

class WorldEdge : public Behaviour {
    TH_BEHAVIOUR(WorldEdge)
   public:
    static void describe(TypeBuilder<WorldEdge>& b) {
        b.field("floorHeight", &WorldEdge::floorHeight).field("halfExtent", &WorldEdge::halfExtent);
    }

    // A truck whose body is below this height (metres) is under every ground of the level.
    float floorHeight = -1000.0f;
    // The ground reaches from -halfExtent to +halfExtent in x and z; 0 leaves the sides open.
    float halfExtent = 0;

    void onFixedUpdate() override;

   private:
    bool outside(Vec3 at) const;
    ObjectRef truck_;  // the player's truck, found again only once it is gone (a respawn)
};

}  // namespace th
