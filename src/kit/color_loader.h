// Paints the truck with its stored colour: "TruckColor" + truck number indexes the colour table.
#pragma once

#include <vector>

#include "engine/describe.h"
#include "kit/paint.h"

namespace th {

class ColorLoader : public Behaviour {
    TH_BEHAVIOUR(ColorLoader)
   public:
    static void describe(TypeBuilder<ColorLoader>& b) {
        b.field("truckNumber", &ColorLoader::truckNumber)
            .field("colorIndex", &ColorLoader::colorIndex)
            .field("material", &ColorLoader::material)
            .op("ApplyColor", &ColorLoader::ApplyColor)
            .op("LoadColor", &ColorLoader::LoadColor);
    }

    int truckNumber = 0;
    int colorIndex = 0;         // the index last applied
    Ref<Paint> material;        // the body paint the garage's colour buttons also set
    std::vector<Color> colors;  // the shared table (truckColors()), in garage order

    // Reads "TruckColor" + truckNumber and applies it; an index outside the table is refused
    // with a warning and the paint kept.
    void LoadColor();
    // Paints with table entry index (no store write); refused softly when out of range.
    void ApplyColor(int index);
    // Paints with any colour (the garage paints the shown truck at once).
    void setColor(Color color);

    void onCreate() override { LoadColor(); }
};

}  // namespace th
