// Who the game is to the outside world: its product name and its store package id.
#pragma once

#include <string>

namespace th {

// Provided as a service; behaviours fall back to these defaults when none was provided.
struct AppIdentity {
    std::string productName = "Trailhaul";
    std::string packageId = "com.trailhaul.offroad";
};

}  // namespace th
