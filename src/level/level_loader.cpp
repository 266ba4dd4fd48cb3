// The random scenery variant.
#include "level/level_loader.h"

#include <random>

#include "engine/log.h"
#include "engine/runtime.h"

namespace th {

// Draws an index from 0 to 4, activates that variant and detaches it from its parent, except in
// scenes whose name contains "Garage" or "Menu".
void LevelLoader::onStart() {
    const std::string& scene = runtime().sceneName();
    if (scene.find("Garage") != std::string::npos || scene.find("Menu") != std::string::npos) return;
    std::uniform_int_distribution<int> draw(0, kVariants - 1);
    const std::size_t n = std::size_t(draw(runtime().random()));
    // With three entries, a draw of 3 or 4 yields no variant, just the warning.
    SceneObject* variant = n < Levels.size() ? Levels[n].get() : nullptr;
    if (!variant) {
        Log::warning("LevelLoader: no scenery variant " + std::to_string(n));
        return;
    }
    variant->setActive(true);
    variant->setParent(nullptr);
}

}  // namespace th
