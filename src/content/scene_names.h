// Names and build indices of the game's scenes: stable, since scripts and tests load them.
#pragma once

#include <string_view>

namespace th::content {

inline constexpr std::string_view kFirstScene = "FirstScene";
inline constexpr std::string_view kMenuScene = "Menu";
inline constexpr std::string_view kDayLevelScene = "MainLevel";
inline constexpr std::string_view kNightLevelScene = "MainLevelNight";

inline constexpr int kFirstSceneIndex = 0;
inline constexpr int kMenuSceneIndex = 1;
inline constexpr int kDayLevelIndex = 2;
inline constexpr int kNightLevelIndex = 3;

}  // namespace th::content
