// Reading assets/scenery.json: the level scene's five scenery variants, each a list of props
// (kind, position on the ground, heading). Apart from the scene so the fuzz target reads it alone.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace th::content::level {

struct SceneryProp {
    std::string kind;
    float x = 0, z = 0, yaw = 0;
};
struct SceneryVariant {
    std::string name;
    std::vector<SceneryProp> props;
};

// {"variants": [{"name": text, "props": [[kind, x, z, yaw], ...]}, ... five of them]}. Nothing and
// a message naming the first bad member when the text is not such a file.
std::optional<std::vector<SceneryVariant>> parseScenery(const std::string& text, std::string* error);

// The game's scenery variants from assets/scenery.json, read once for the process (empty
// variants, with an error line, when the file cannot be used).
const std::vector<SceneryVariant>& sceneryVariants();

}  // namespace th::content::level
