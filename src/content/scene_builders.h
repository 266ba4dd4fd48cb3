// The builder of each scene of the build list.
#pragma once

namespace th {
class Runtime;
}

namespace th::content {

// Build index 0: the splash, the persistent ad object and the remote data start-up.
void buildFirstScene(Runtime& runtime);
// Build index 1: level map, garage, upgrades, settings.
void buildMenuScene(Runtime& runtime);
// Build indices 2 and 3: every level, by day or by night.
void buildLevelScene(Runtime& runtime, bool night);

// Registers every behaviour type the scenes use, so names and statics exist up front.
void registerGameTypes();

}  // namespace th::content
