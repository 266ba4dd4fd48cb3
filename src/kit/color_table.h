// The eight truck paint colours, shared by the garage's colour buttons and every colour loader.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/widgets.h"

namespace th {

constexpr int kTruckColorCount = 8;

// Reads colors.json: {"colors": [{"name": "...", "rgb": [r, g, b]}, ...]} with exactly eight
// entries, components 0..1. nullopt and the reason in error otherwise.
std::optional<std::vector<Color>> loadColorTable(const std::string& path, std::string* error = nullptr);
std::optional<std::vector<Color>> parseColorTable(const std::string& jsonText, std::string* error = nullptr);
// The table from assetPath("colors.json"), read once; a bad file is logged and a built-in table used.
const std::vector<Color>& truckColors();

}  // namespace th
