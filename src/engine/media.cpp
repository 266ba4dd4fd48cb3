// Readings the console prints for audio sources, cameras, effects and lights.
#include "engine/media.h"

#include "engine/describe.h"

namespace th {

std::string AudioSource::stateReading() const { return std::string("playing ") + (playing_ ? "true" : "false"); }
std::string Camera::stateReading() const { return "far " + formatFloat(farClipPlane); }
std::string ImageEffect::stateReading() const { return std::string("enabled ") + (enabled ? "true" : "false"); }
std::string Light::stateReading() const { return std::string("enabled ") + (enabled ? "true" : "false"); }

}  // namespace th
