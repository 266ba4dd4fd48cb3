// Creates the stored truck at the spawn point when the level starts, and at the last save point
// after a health reward.
#pragma once

#include <vector>

#include "engine/describe.h"
#include "engine/runtime.h"

namespace th {

class VehicleSpawner : public Behaviour {
    TH_BEHAVIOUR(VehicleSpawner)
   public:
    static void describe(TypeBuilder<VehicleSpawner>& b);

    static Ref<VehicleSpawner> mee;

    // Entry n is truck number n, in the garage's order.
    std::vector<Template> vehicles;
    // Where the truck stands at the start of the run.
    ObjectRef spawnPoint;

    void Respwanpoint();

    void onCreate() override;
    void onStart() override;

   private:
    // The template of the stored truck, or null (with a log line) when the number is out of range.
    Template storedTruck() const;
};

}  // namespace th
