// Loading and applying the truck colour.
#include "kit/color_loader.h"

#include "engine/log.h"
#include "engine/prefs_store.h"

namespace th {

// The table must be filled before onCreate calls this: with no colours even index 0 is refused,
// since 0 >= 0. The range test comes ahead of ApplyColor's so that the warning can name the key.
void ColorLoader::LoadColor() {
    const std::string key = "TruckColor" + std::to_string(truckNumber);
    const int index = prefs().getInt(key);
    if (index < 0 || index >= int(colors.size())) {
        Log::warning("ColorLoader: " + key + " = " + std::to_string(index) +
                     " is not a colour index; paint kept");
        return;
    }
    ApplyColor(index);
}

void ColorLoader::ApplyColor(int index) {
    if (index < 0 || index >= int(colors.size())) {
        Log::warning("ColorLoader: colour index " + std::to_string(index) + " out of range");
        return;
    }
    // Recorded before painting, so it changes even when there is no paint and setColor only warns.
    colorIndex = index;
    setColor(colors[std::size_t(index)]);
}

void ColorLoader::setColor(Color color) {
    if (Paint* paint = material.get())
        paint->color = color;
    else
        Log::warning("ColorLoader: no paint to colour");
}

}  // namespace th
