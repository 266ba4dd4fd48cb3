// The HUD's read-outs that the level's own behaviours do not write: the truck's speed (number
// and bar), the road distance to the finish and to the next refuel pad, the coin total (also
// after the finish award, which is added without a refresh), and the backing plate of the
// frame-rate label. Texts are formatted only when the value they show changes, so a steady HUD
// costs a few comparisons a frame.
#pragma once

#include "content/level/route_search.h"
#include "engine/describe.h"
#include "engine/widgets.h"
#include "kit/vehicle_controller.h"
#include "level/item_manager.h"
#include "progress/fps_display.h"

namespace th::content {

struct LevelPlan;

class HudReadout : public Behaviour {
    TH_BEHAVIOUR(HudReadout)
public:
    static void describe(TypeBuilder<HudReadout>& b) {
        b.field("manager", &HudReadout::manager)
            .field("speedText", &HudReadout::speedText)
            .field("speedBar", &HudReadout::speedBar)
            .field("finishText", &HudReadout::finishText)
            .field("refuelText", &HudReadout::refuelText)
            .field("scoreText", &HudReadout::scoreText)
            .field("fpsPlate", &HudReadout::fpsPlate)
            .field("fpsDisplay", &HudReadout::fpsDisplay)
            .field("along", &HudReadout::along);
    }

    Ref<ItemManager> manager;
    Ref<Text> speedText;   // whole km/h
    Ref<Image> speedBar;   // fill = speed / the truck's top speed
    Ref<Text> finishText;  // "Finish 1240 m"
    Ref<Text> refuelText;  // "Fuel pad 150 m", "No fuel pad ahead"
    Ref<Text> scoreText;   // the coin total
    ObjectRef fpsPlate;    // shown while the frame-rate label is on
    Ref<FPSDisplay> fpsDisplay;
    float along = 0;  // read only: the truck's distance along the level's route, metres

    void onStart() override;
    void onLateUpdate() override;

    // The distance along a route of a position, searched near the last one (a route may pass the
    // same place twice); far from it (a respawn), the nearest point of the whole route.
    // Readers that ask every frame use a RouteSearch, which gives the same answer sooner.
    static float distanceAlong(const LevelPlan& plan, Vec3 position, float near);
    static constexpr float kSearchBehind = 40, kSearchAhead = 80;  // metres of route around the last place
    static constexpr float kLostTrack = 30;  // farther off the route than this: search it all

private:
    void showSpeed(const VehicleController& truck);
    void showDistances();

    const LevelPlan* plan_ = nullptr;
    RouteSearch search_;
    Ref<VehicleController> truck_;
    int shownSpeed_ = -1, shownFinish_ = -1, shownRefuel_ = -2, shownScore_ = -1;
};

}  // namespace th::content
