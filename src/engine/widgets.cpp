// Widget state changes and the readings the console prints for them.
#include "engine/widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/describe.h"
#include "engine/scene_object.h"

namespace th {

std::string Text::stateReading() const { return "text " + quoted(text); }

std::string Image::stateReading() const { return "fill " + formatFloat(fillAmount); }

void Slider::setValue(float value) {
    // The check comes before the clamp because std::clamp passes a NaN through unchanged.
    if (std::isnan(value)) return;  // refused: a NaN value would compare unequal forever
    const float clamped = std::clamp(value, minValue, maxValue);
    // Compared after clamping: with a range of 0 to 1 and the slider at 1, setting 1.5 clamps to 1
    // and fires nothing.
    if (clamped == value_) return;
    // Stored before the event, so a listener that reads value() gets the new one, and one that
    // sets the same value again stops at the comparison.
    value_ = clamped;
    onValueChanged.invoke(value_);
}

void Slider::setValueSilently(float value) {
    if (!std::isnan(value)) value_ = std::clamp(value, minValue, maxValue);
}

std::string Slider::stateReading() const { return "value " + formatFloat(value_); }

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
    // Changed before the event, so listeners already see the new state.
    isOn_ = on;
    onValueChanged.invoke(isOn_);
}

std::string Toggle::stateReading() const { return std::string("on ") + (isOn_ ? "true" : "false"); }

bool Button::press() {
    if (!interactable || !object().activeInHierarchy()) return false;
    ++presses_;
    onClick.invoke();
    return true;
}

std::string Button::stateReading() const { return std::string("interactable ") + (interactable ? "true" : "false"); }

}  // namespace th
