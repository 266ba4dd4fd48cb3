// Helpers a scene builder uses to lay out interface objects and wire buttons to behaviours,
// as a scene author would in an editor. Rectangles are on the 1920x1080 reference canvas.
#pragma once

#include <functional>
#include <initializer_list>
#include <string_view>
#include <string>

#include "engine/behaviour.h"
#include "engine/reflection.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"

namespace th {
class Runtime;
}

namespace th::content::ui {

// An empty interface object (a panel or group), active unless told otherwise.
SceneObject& panel(SceneObject& parent, std::string name, Rect rect = {0, 0, 1920, 1080}, bool active = true);
// A dialog-like panel: the object dims the whole canvas (and takes every press there) and its
// first child "Card" is the opaque card at cardRect that the panel's widgets sit on.
SceneObject& modalPanel(SceneObject& parent, std::string name, Rect cardRect, bool active = true);
Text& text(SceneObject& parent, std::string name, Rect rect, std::string initial = {}, float fontSize = 32);
Image& image(SceneObject& parent, std::string name, Rect rect, std::string sprite = {}, float fill = 1.0f);
// A button with a label child "Label". One named "Close" or "Back" is its panel's cancel button.
Button& button(SceneObject& parent, std::string name, Rect rect, std::string label = {});
Slider& slider(SceneObject& parent, std::string name, Rect rect, float minValue, float maxValue, float value);
Toggle& toggle(SceneObject& parent, std::string name, Rect rect, bool on);

// Binds a click to an operation of a behaviour by its declared name, with an optional
// argument. The target is held weakly: a click after it is destroyed does nothing.
void onClick(Button& button, Behaviour& target, std::string operation, Arg argument = {});
void onClick(Button& button, std::function<void()> action);
// Same for a toggle's and a slider's value: the new value is passed as the argument.
void onToggle(Toggle& toggle, Behaviour& target, std::string operation);
void onSlide(Slider& slider, Behaviour& target, std::string operation);

// Desktop keys: Escape presses the button at each path (relative to the scene's roots) while it
// is on top; the widgets under each subtree are driving controls and gauges the arrow keys skip.
void cancelButtons(Runtime& runtime, std::initializer_list<std::string_view> paths);
void drivingControls(SceneObject& subtree);

// Calls a declared operation by name now; false (with a warning) when it is not declared.
bool callByName(Behaviour& target, const std::string& operation, const Arg& argument = {});

}  // namespace th::content::ui
