// Lets the kit's autopilot drive the active level: it hands it the level's route and puts the
// driving input in keyboard mode, so the autopilot drives as a player at a keyboard would.
// Players drive by default; Engage(true) (a test, the headless game, the console) hands over.
#pragma once

#include "engine/describe.h"
#include "kit/autopilot.h"

namespace th::content {

class LevelRoute;

class RouteAutopilot : public Behaviour {
    TH_BEHAVIOUR(RouteAutopilot)
public:
    static void describe(TypeBuilder<RouteAutopilot>& b) {
        b.field("autopilot", &RouteAutopilot::autopilot)
            .field("skipRefuels", &RouteAutopilot::skipRefuels)
            .field("refuelStopSeconds", &RouteAutopilot::refuelStopSeconds)
            .field("engaged", &RouteAutopilot::engaged)
            .op("Engage", &RouteAutopilot::Engage);
    }

    // The kit's autopilot on the same object, disabled until engaged.
    Ref<Autopilot> autopilot;
    // Drive straight past the refuel pads instead of stopping on them.
    bool skipRefuels = false;
    float refuelStopSeconds = 1.0f;
    bool engaged = false;  // read only

    // On: route of level "LevelID", keyboard mode, autopilot enabled. Off: the player drives.
    // Without a route for the stored level it stays off, with a warning.
    void Engage(bool on);
    // The route of the level the level controller activated, or null.
    LevelRoute* activeRoute() const;

    // After a respawn at a save point, drives on from there.
    void onUpdate() override;

private:
    Ref<VehicleController> driving_;
    bool hadTruck_ = false;  // a truck was driven before: a new one is a respawn
};

}  // namespace th::content
