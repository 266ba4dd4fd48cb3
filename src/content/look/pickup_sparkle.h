// A look that watches a group of pick-ups (a level's coins) and sets off the sparkle burst of
// each one at the moment it is taken. It only counts up the ParticleBurst render data; the
// pick-ups' own logic does not know it is there.
#pragma once

#include <vector>

#include "engine/describe.h"

namespace th::content::look {

class PickupSparkle : public Behaviour {
    TH_BEHAVIOUR(PickupSparkle)
public:
    static void describe(TypeBuilder<PickupSparkle>&) {}

    void onUpdate() override;

private:
    std::vector<bool> taken_;  // per child, as seen at the last update
};

}  // namespace th::content::look
