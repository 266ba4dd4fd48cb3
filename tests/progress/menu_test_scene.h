// Small helpers for building menu fixture scenes in the progress tests.
#pragma once

#include <functional>
#include <string>

#include "engine/scene_object.h"
#include "engine/widgets.h"

namespace th::test {

// Adds named widgets and inactive objects below a parent and returns references, so a scene
// builder can wire them into fields at once.
inline Text& addText(SceneObject& parent, const std::string& name, const std::string& text = {}) {
    Text& widget = parent.createChild(name).add<Text>();
    widget.text = text;
    return widget;
}

inline Button& addButton(SceneObject& parent, const std::string& name, std::function<void()> onClick = {}) {
    Button& button = parent.createChild(name).add<Button>();
    // An empty function is not added, since calling one would throw when the button is pressed.
    if (onClick) button.onClick.add(std::move(onClick));
    return button;
}

inline SceneObject& addInactive(SceneObject& parent, const std::string& name) {
    SceneObject& object = parent.createChild(name);
    object.setActive(false);
    return object;
}

}  // namespace th::test
