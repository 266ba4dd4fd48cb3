// Scene-name rules shared by the truck behaviours.
#pragma once

#include <string_view>

namespace th::kit {

// Garage and menu scenes show a truck on a stand: no headlights, no engine sound, no upgrades.
inline bool isShowroomScene(std::string_view sceneName) {
    return sceneName.find("Garage") != std::string_view::npos ||
           sceneName.find("Menu") != std::string_view::npos;
}

}  // namespace th::kit
