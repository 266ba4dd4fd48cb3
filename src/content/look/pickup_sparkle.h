// A look that watches a group of pick-ups (a level's coins) and sets off the sparkle burst of
// each one at the moment it is taken. It only counts up the ParticleBurst render data; the
// pick-ups' own logic does not know it is there.
#pragma once

#include <vector>

#include "engine/describe.h"
#include "engine/handle.h"

namespace th {
class Item;
class ParticleBurst;
}  // namespace th

namespace th::content::look {

class PickupSparkle : public Behaviour {
    TH_BEHAVIOUR(PickupSparkle)
public:
    static void describe(TypeBuilder<PickupSparkle>&) {}

    void onUpdate() override;

private:
    struct Watched {
        const SceneObject* object = nullptr;  // the child these were found on
        Ref<Item> item;
        Ref<ParticleBurst> burst;
        bool taken = false;  // as seen at the last update
    };
    std::vector<Watched> watched_;  // per child
};

}  // namespace th::content::look
