// The picture behind the level map's buttons: regions, their features and the trail.
#pragma once

#include <string_view>
#include <vector>

#include "engine/scene_object.h"
#include "engine/widgets.h"

namespace th::content::menu {

// The tag of the picture's root: a backdrop that every other widget of the map is drawn over.
inline constexpr std::string_view kBackdropTag = "Backdrop";

// Builds "Art" as the first child of the map's scrolled content, from the level buttons'
// rectangles (in level order); it spans content x from left to right.
void buildMapArt(SceneObject& content, const std::vector<Rect>& levels, float left, float right);

}  // namespace th::content::menu
