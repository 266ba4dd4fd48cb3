// Painting the truck on the stand and storing its colour.
#include "progress/color_picker.h"

#include "engine/log.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "kit/color_loader.h"
#include "progress/keys.h"

namespace th {

void ColorPicker::SetColor(int colorIndex) {
    // An index outside the table is refused before it is stored: the truck's own colour loader
    // would read it at every later load.
    if (colorIndex < 0 || std::size_t(colorIndex) >= Colors.size()) {
        Log::error("ColorPicker: no colour " + std::to_string(colorIndex));
        return;
    }
    prefs().setInt(keys::truckColor(prefs().getInt(keys::TruckID.name)), colorIndex);
    SceneObject* truck = runtime().findWithTag("Player");
    ColorLoader* loader = truck ? truck->getInChildren<ColorLoader>() : nullptr;
    if (!loader) {
        Log::warning("ColorPicker: no truck with a colour loader on the stand");
        return;
    }
    loader->setColor(Colors[std::size_t(colorIndex)]);
}

}  // namespace th
