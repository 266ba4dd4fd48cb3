// The truck body's paint: a material colour the renderer draws the body with.
#pragma once

#include <string>

#include "engine/render.h"

namespace th {

// The renderer reads it as the MaterialColor of the body object.
class Paint : public MaterialColor {
    TH_COMPONENT(Paint)
   public:
    std::string stateReading() const override;
};

}  // namespace th
