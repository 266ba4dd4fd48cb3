/*
 * Creates interface objects as children of a given parent and connects widget events to
 * behaviours. The builders return references to what they made, so callers can adjust it further
 * or wire it. Event bindings keep a weak reference and an operation name, and both are resolved
 * through callByName when the event fires. The last two helpers run over objects that already
 * exist and set how keys treat them.
 */
#include "content/ui/ui_builder.h"

#include "engine/log.h"
#include "engine/runtime.h"

namespace th::content::ui {

SceneObject& panel(SceneObject& parent, std::string name, Rect rect, bool active) {
    SceneObject& object = parent.createChild(std::move(name));
    // A plain image without a sprite stands for the panel's background and carries its rectangle.
    object.add<Image>().rect = rect;
    object.setActive(active);
    return object;
}

// The outer image spans the whole canvas at 60% opacity, while cardRect sizes only the opaque
// child. The returned object is the outer one, so widgets the caller adds become siblings that
// come after "Card", not its children.
SceneObject& modalPanel(SceneObject& parent, std::string name, Rect cardRect, bool active) {
    SceneObject& object = panel(parent, std::move(name), {0, 0, 1920, 1080}, active);
    object.get<Image>()->color = {0.02f, 0.03f, 0.05f, 0.6f};
    Image& card = object.createChild("Card").add<Image>();
    card.rect = cardRect;
    card.color = {0.07f, 0.09f, 0.13f, 1.0f};
    return object;
}

Text& text(SceneObject& parent, std::string name, Rect rect, std::string initial, float fontSize) {
    Text& t = parent.createChild(std::move(name)).add<Text>();
    t.rect = rect;
    t.text = std::move(initial);
    t.fontSize = fontSize;
    return t;
}

Image& image(SceneObject& parent, std::string name, Rect rect, std::string sprite, float fill) {
    Image& i = parent.createChild(std::move(name)).add<Image>();
    i.rect = rect;
    i.sprite = std::move(sprite);
    i.fillAmount = fill;
    return i;
}

Button& button(SceneObject& parent, std::string name, Rect rect, std::string label) {
    // A panel's Close or Back button is what Escape presses while the panel is on top.
    const bool closes = name == "Close" || name == "Back";
    SceneObject& object = parent.createChild(std::move(name));
    Button& b = object.add<Button>();
    b.rect = rect;
    b.cancel = closes;
    // The label takes the button's own rect, since a child's rectangle is given in canvas
    // coordinates, not relative to its parent.
    if (!label.empty()) text(object, "Label", rect, std::move(label), 28);
    return b;
}

Slider& slider(SceneObject& parent, std::string name, Rect rect, float minValue, float maxValue, float value) {
    Slider& s = parent.createChild(std::move(name)).add<Slider>();
    s.rect = rect;
    s.minValue = minValue;
    s.maxValue = maxValue;
    // Set silently, so building the slider does not count as a change by the player.
    s.setValueSilently(value);
    return s;
}

Toggle& toggle(SceneObject& parent, std::string name, Rect rect, bool on) {
    Toggle& t = parent.createChild(std::move(name)).add<Toggle>();
    t.rect = rect;
    t.setIsOnSilently(on);
    return t;
}

bool callByName(Behaviour& target, const std::string& operation, const Arg& argument) {
    const TypeInfo* info = target.typeInfo();
    // A target without type info is treated like an undeclared operation: a warning and false.
    const OperationInfo* op = info ? info->operation(operation) : nullptr;
    if (!op) {
        Log::warning("no operation " + std::string(target.typeName()) + "." + operation);
        return false;
    }
    op->invoke(target, argument);
    return true;
}

// Each call adds another listener, so one button can drive several operations. A misspelt
// operation goes unnoticed here and only logs its warning on a click.
void onClick(Button& button, Behaviour& target, std::string operation, Arg argument) {
    Ref<Behaviour> ref = target.ref<Behaviour>();
    button.onClick.add([ref, operation = std::move(operation), argument = std::move(argument)] {
        if (Behaviour* b = ref.get()) callByName(*b, operation, argument);
    });
}

// No weak reference guards this form: whatever the action captures must stay valid as long as the
// button can be clicked.
void onClick(Button& button, std::function<void()> action) { button.onClick.add(std::move(action)); }

void onToggle(Toggle& toggle, Behaviour& target, std::string operation) {
    Ref<Behaviour> ref = target.ref<Behaviour>();
    toggle.onValueChanged.add([ref, operation = std::move(operation)](bool on) {
        if (Behaviour* b = ref.get()) callByName(*b, operation, Arg{on});
    });
}

void onSlide(Slider& slider, Behaviour& target, std::string operation) {
    Ref<Behaviour> ref = target.ref<Behaviour>();
    slider.onValueChanged.add([ref, operation = std::move(operation)](float value) {
        if (Behaviour* b = ref.get()) callByName(*b, operation, Arg{value});
    });
}

// A path that finds no object, or an object without a Button, is logged and the remaining paths
// are still handled.
void cancelButtons(Runtime& runtime, std::initializer_list<std::string_view> paths) {
    for (std::string_view path : paths) {
        SceneObject* object = runtime.findPath(path);
        Button* b = object ? object->get<Button>() : nullptr;
        if (b) b->cancel = true;
        else Log::warning("no button " + std::string(path) + " for Escape");
    }
}

// Walks the subtree as it is now, so call it after the widgets are built; ones added later keep
// their setting.
void drivingControls(SceneObject& subtree) {
    for (const auto& component : subtree.components())
        if (auto* widget = dynamic_cast<Widget*>(component.get())) widget->navigable = false;
    for (const auto& child : subtree.children()) drivingControls(*child);
}

}  // namespace th::content::ui
