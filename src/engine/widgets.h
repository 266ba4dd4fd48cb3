// UI widget models: state only. The desktop renderer draws them and turns clicks into presses.
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/event.h"

namespace th {

struct SpriteDef;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
};

// Layout rectangle on the 1920x1080 reference canvas; x and y are the top-left corner.
struct Rect {
    float x = 0, y = 0, width = 100, height = 40;
    bool contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

class Widget : public Component {
public:
    Rect rect;
    // Desktop keys: the arrow keys move the focus between the navigable widgets on top and Enter
    // presses the focused one. Driving controls and gauges are not navigable: while they are the
    // only widgets up, the arrows steer.
    bool navigable = true;
};

class Text : public Widget {
    TH_COMPONENT(Text)
public:
    std::string text;
    float fontSize = 32;
    Color color;
    std::string stateReading() const override;
};

class Image : public Widget {
    TH_COMPONENT(Image)
public:
    std::string sprite;
    // The picture shown when it comes from a download rather than from the game's own art;
    // sprite then holds its name.
    std::shared_ptr<const SpriteDef> picture;
    Color color;
    float fillAmount = 1.0f;  // 0..1, for radial or bar fills
    std::string stateReading() const override;
};

class Slider : public Widget {
    TH_COMPONENT(Slider)
public:
    float minValue = 0, maxValue = 1;
    Event<float> onValueChanged;

    float value() const { return value_; }
    // Clamps to the range; fires onValueChanged when the value changes.
    void setValue(float value);
    // Sets without callbacks (scene authoring).
    void setValueSilently(float value);
    std::string stateReading() const override;

private:
    float value_ = 0;
};

class Toggle : public Widget {
    TH_COMPONENT(Toggle)
public:
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Fires onValueChanged when the state changes.
    void setIsOn(bool on);
    void setIsOnSilently(bool on) { isOn_ = on; }
    std::string stateReading() const override;

private:
    bool isOn_ = false;
};

class Button : public Widget {
    TH_COMPONENT(Button)
public:
    bool interactable = true;
    // Desktop keys: Escape presses the cancel button of the panel on top (its Back, Close or No;
    // the level's pause button while driving).
    bool cancel = false;
    Event<> onClick;

    // A press counts only on an interactable button whose object is active in the hierarchy.
    bool press();
    std::string stateReading() const override;
    // Presses that counted, over every button of the process: lets the window sound a click
    // however the press came (pointer, keys, a script), also when the press loaded a scene.
    static unsigned long long pressesSoFar() { return presses_; }

private:
    static inline unsigned long long presses_ = 0;
};

}  // namespace th
