// Up-front registration of the progress and menu types.
#include "progress/register_progress_types.h"

#include "kit/control_selection.h"
#include "kit/settings_menu.h"
#include "progress/color_picker.h"
#include "progress/dont_destroy_obj.h"
#include "progress/effect_loader.h"
#include "progress/fps_display.h"
#include "progress/level_select.h"
#include "progress/light_manager.h"
#include "progress/look_at.h"
#include "progress/main_menu.h"
#include "progress/main_utility.h"
#include "progress/settings_loader.h"
#include "progress/tobe_active.h"
#include "progress/upgrade_system.h"
#include "progress/vehicle_select.h"

namespace th {

void registerProgressTypes() {
    registerTypes<LevelSelect, MainMenu, VehicleSelect, ColorPicker, UpgradeSystem, MainUtility, SettingsLoader,
                  EffectLoader, FPSDisplay, LightManager, TobeActive, DontDestroyObj, LookAt>();
    // The menu's kit parts live in the menu scene beside these.
    registerTypes<SettingsMenu, ControlSelection>();
}

}  // namespace th
