// A padlock drawn from interface images (shackle, body, keyhole) inside a rectangle, as
// children of `parent`, so it shows and hides with it.
#pragma once

#include "engine/scene_object.h"
#include "engine/widgets.h"

namespace th::content::ui {

void lockIcon(SceneObject& parent, Rect at);

}  // namespace th::content::ui
