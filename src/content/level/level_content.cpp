// The level objects: for each level of the layout its route, coins, refuel pads, save points,
// fail areas and finish, as trigger volumes that come alive with the level.
#include "content/level/level_route.h"
#include "content/level/level_scene_parts.h"
#include "engine/collider.h"
#include "level/finish_trigger.h"
#include "level/item.h"
#include "level/item_manager.h"
#include "level/item_trigger.h"
#include "level/level_controller.h"
#include "level/levelfail_trigger.h"
#include "level/savepoint_trig.h"

namespace th::content::level {
namespace {

SceneObject& place(SceneObject& parent, const std::string& name, Vec3 at, float yaw) {
    SceneObject& object = parent.createChild(name);
    object.transform().setPositionAndRotation(at, Quat::euler(0, yaw, 0));
    return object;
}

SceneObject& triggerBox(SceneObject& parent, const PlacedBox& box) {
    SceneObject& object = place(parent, box.name, box.center, box.yaw);
    Collider::box(object, box.halfExtents, true);
    return object;
}

// Hangs the triggers of one plan under the level object, so they are switched on and off together
// with it. An empty list in the plan leaves just its empty group object.
void buildLevel(SceneObject& level, const LevelPlan& plan) {
    SceneObject& coins = level.createChild("Coins");
    for (std::size_t i = 0; i < plan.coins.size(); ++i) {
        SceneObject& coin = place(coins, "Coin" + std::to_string(i + 1), plan.coins[i].position, 0);
        coin.setTag("Item");
        Collider::sphere(coin, LevelFurniture::kCoinRadius, true);
        coin.add<Item>().score = plan.coins[i].score;
    }
    SceneObject& refuels = level.createChild("Refuels");
    for (const RefuelPlan& refuel : plan.refuels) triggerBox(refuels, refuel.pad).add<ItemTrigger>();
    SceneObject& saves = level.createChild("SavePoints");
    for (const SavePointPlan& save : plan.savePoints) {
        SceneObject& trigger = triggerBox(saves, save.trigger);
        // The respawn pose needs an object of its own because its height differs from the
        // trigger's: the box is centred well above the road to catch the truck, the marker sits at
        // the plan's respawn point.
        SceneObject& marker = trigger.createChild("Savepos");
        marker.transform().setPositionAndRotation(save.respawnAt, Quat::euler(0, save.yaw, 0));
        trigger.add<Savepoint_trig>().Savepos = marker.ref();
    }
    SceneObject& fails = level.createChild("FailAreas");
    // The plan carries its own copy of the fail areas, so each level gets its own volumes although
    // the file lists them once.
    for (const PlacedBox& area : plan.failAreas) triggerBox(fails, area).add<LevelfailTrigger>();
    triggerBox(level, plan.finish).add<FinishTrigger>().AwardedScore = plan.award;
}

}  // namespace

void buildLevels(SceneObject& root, LevelController& controller, const std::shared_ptr<const LevelLayout>& layout) {
    for (std::size_t i = 0; i < layout->levels.size(); ++i) {
        const LevelPlan& plan = layout->levels[i];
        SceneObject& level = root.createChild("Level" + std::to_string(plan.number));
        // Switched off before anything is added, so the colliders and behaviours below are created
        // inside an inactive level.
        level.setActive(false);
        level.createChild("Route").add<LevelRoute>().setPlan(layout, int(i));
        buildLevel(level, plan);
        // Pushed in layout order, so the level numbered 1 comes first. A layout without levels
        // adds nothing here.
        controller.Levelobj.push_back(level.ref());
    }
}

}  // namespace th::content::level
