// The garage's colour buttons: paint the truck on the stand and store its colour.
#pragma once

#include <vector>

#include "engine/describe.h"
#include "engine/widgets.h"

namespace th {

class ColorPicker : public Behaviour {
    TH_BEHAVIOUR(ColorPicker)
public:
    static void describe(TypeBuilder<ColorPicker>& b) {
        b.field("Colors", &ColorPicker::Colors).op("SetColor", &ColorPicker::SetColor);
    }

    // Paint colours by colour index: the same table, in the same order, as each truck's colour loader.
    std::vector<Color> Colors;

    void SetColor(int colorIndex);
};

}  // namespace th
