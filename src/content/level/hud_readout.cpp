// Speed, distances and coins on the HUD, written only when they change.
#include "content/level/hud_readout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/level/level_route.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "kit/vehicle_controller.h"
#include "level/item_manager.h"
#include "level/level_controller.h"
#include "progress/fps_display.h"
#include "progress/keys.h"

namespace th::content {
namespace {

constexpr int kDistanceStep = 10;                       // distances are shown in steps of 10 m
constexpr float kPadPassed = 4;                         // a pad this far behind counts as passed

float flatDistanceSquared(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// Rounds to the nearest step and turns negatives into 0: 1236 m becomes 123.6 steps, then 124, so
// 1240 is shown, while -12 m shows 0 rather than -10.
int roundedDistance(float metres) {
    return std::max(0, int(std::lround(metres / kDistanceStep)) * kDistanceStep);
}

void setText(Text* text, const char* value) {
    if (text) text->text.assign(value);  // keeps the text's buffer when the new value fits
}

}  // namespace

float HudReadout::distanceAlong(const LevelPlan& plan, Vec3 position, float near) {
    const auto& along = plan.roadAlong;
    // Without points, or when points and distances do not pair up one to one, no index would be
    // valid, so the answer is 0.
    if (along.empty() || along.size() != plan.road.size()) return 0;
    auto nearest = [&](std::size_t from, std::size_t to, float& best) {
        std::size_t at = from;
        for (std::size_t i = from; i < to; ++i) {
            const float d = flatDistanceSquared(plan.road[i], position);
            if (d < best) {
                best = d;
                at = i;
            }
        }
        return at;
    };
    const std::size_t from = std::size_t(std::lower_bound(along.begin(), along.end(), near - kSearchBehind) - along.begin());
    std::size_t to = std::size_t(std::upper_bound(along.begin(), along.end(), near + kSearchAhead) - along.begin());
    // With near = 100 the window holds the points from 60 m to 180 m. It is widened to at least
    // one point unless from is already past the last one; best then stays at 1e30, and the full
    // search below replaces the out-of-range index.
    to = std::max(to, std::min(from + 1, along.size()));
    float best = 1e30f;
    std::size_t at = nearest(from, to, best);
    if (best > kLostTrack * kLostTrack) {
        best = 1e30f;
        at = nearest(0, along.size(), best);
    }
    return along[at];
}

void HudReadout::onStart() {
    if (SceneObject* plate = fpsPlate.get()) plate->setActive(fpsDisplay && fpsDisplay->enabled());
    plan_ = storedLevelPlan(prefs());
}

void HudReadout::onLateUpdate() {
    if (const ItemManager* m = manager.get(); m && m->TotalScore != shownScore_) {
        shownScore_ = m->TotalScore;
        setText(scoreText.get(), std::to_string(shownScore_).c_str());
    }
    // Looked up again on each frame until a truck exists; before that the distances are counted
    // from the value along already has, 0 at the start.
    if (!truck_)
        if (VehicleController* found = runtime().findObjectOfType<VehicleController>()) truck_ = found->ref<VehicleController>();
    if (const VehicleController* truck = truck_.get()) {
        showSpeed(*truck);
        // The last result goes back in as the place to search around. This has to come before
        // showDistances, which reads along.
        if (plan_) along = search_.distanceAlong(*plan_, truck->object().transform().position(), along);
    }
    showDistances();
}

void HudReadout::showSpeed(const VehicleController& truck) {
    // Rounded before the comparison, so changes below 1 km/h cost no formatting. Reversing at -7.6
    // shows 8.
    const int kmh = int(std::lround(std::fabs(truck.forwardSpeedKmh())));
    if (kmh == shownSpeed_) return;
    shownSpeed_ = kmh;
    char text[16];
    std::snprintf(text, sizeof text, "%d", kmh);
    setText(speedText.get(), text);
    // The divisor is at least 1, so a top speed of 0 cannot divide by zero. 45 km/h of 90 fills
    // half the bar.
    if (Image* bar = speedBar.get()) bar->fillAmount = std::clamp(float(kmh) / std::max(truck.topSpeed, 1.0f), 0.0f, 1.0f);
}

void HudReadout::showDistances() {
    if (!plan_) return;
    char text[48];
    const int finish = roundedDistance(plan_->length - LevelFurniture::kFinishRunout - along);
    if (finish != shownFinish_) {
        shownFinish_ = finish;
        std::snprintf(text, sizeof text, "Finish %d m", finish);
        setText(finishText.get(), text);
    }
    float ahead = -1;  // no pad ahead
    // A pad at 100 m still counts when the truck is at 103 m, with the distance held at 0; at 104
    // m it drops out and the next pad takes over.
    for (const RefuelPlan& pad : plan_->refuels)
        if (pad.along > along - kPadPassed && (ahead < 0 || pad.along - along < ahead)) ahead = std::max(0.0f, pad.along - along);
    // -1 stands for no pad ahead. shownRefuel_ starts at -2, so this case is also written the
    // first time.
    const int refuel = ahead < 0 ? -1 : roundedDistance(ahead);
    if (refuel != shownRefuel_) {
        shownRefuel_ = refuel;
        if (refuel < 0) std::snprintf(text, sizeof text, "No fuel pad ahead");
        else std::snprintf(text, sizeof text, "Fuel pad %d m", refuel);
        setText(refuelText.get(), text);
    }
}

}  // namespace th::content
