// Type registration for level play.
#include "level/register_level_types.h"

#include "level/app_controls.h"
#include "level/finish_trigger.h"
#include "level/ghost_playback.h"
#include "level/ghost_recorder.h"
#include "level/input_system.h"
#include "level/item.h"
#include "level/item_manager.h"
#include "level/item_trigger.h"
#include "level/level_controller.h"
#include "level/level_loader.h"
#include "level/levelfail_trigger.h"
#include "level/pause.h"
#include "level/resultmanager.h"
#include "level/savepoint_trig.h"
#include "level/vehicle_spawner.h"
#include "level/world_edge.h"

namespace th {

// Registers the level-play behaviours in a single call, which has to come before any of them is
// created.
void registerLevelTypes() {
    // Some of these types hand over a reset for their statics in describe, as LevelController does
    // for instance and Pause for mee and Playfromsavepoint; a new behaviour with static state
    // belongs in this list too.
    registerTypes<ItemManager, Item, LevelController, LevelLoader, VehicleSpawner, Savepoint_trig,
                  ItemTrigger, FinishTrigger, LevelfailTrigger, InputSystem, AppControls, Pause,
                  Resultmanager, GhostRecorder, GhostPlayback, WorldEdge>();
}

}  // namespace th
