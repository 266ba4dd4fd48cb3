// The truck body's paint: a material colour the renderer draws the body with.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/widgets.h"

namespace th {

class Paint : public Component {
    TH_COMPONENT(Paint)
   public:
    Color color;
    std::string stateReading() const override;
};

}  // namespace th
