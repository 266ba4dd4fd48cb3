// The Paint component's reading for the console.
#include "kit/paint.h"

#include "engine/describe.h"

namespace th {

std::string Paint::stateReading() const {
    return "color " + formatFloat(color.r) + " " + formatFloat(color.g) + " " + formatFloat(color.b);
}

}  // namespace th
