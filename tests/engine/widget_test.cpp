// UI widget models: value-changed and click callbacks, and when a press counts.
#include <gtest/gtest.h>

#include <limits>

#include "engine/widgets.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

TEST(Widget, SliderClampsAndCallsBackOnlyOnChange) {
    GameFixture fx({}, false);
    auto& slider = fx.rt().createObject("s").add<Slider>();
    slider.minValue = 0;
    slider.maxValue = 10;
    std::vector<float> seen;
    slider.onValueChanged.add([&](float v) { seen.push_back(v); });
    // 4 is reported once, 25 is clamped to 10 and -3 to 0. The last 0 equals the value already
    // held and stays silent; had the value that is not a number been stored, it would have been
    // reported as a change.
    for (float v : {4.0f, 4.0f, 25.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f})
        slider.setValue(v);
    EXPECT_EQ(seen, (std::vector<float>{4, 10, 0}));
    EXPECT_EQ(slider.value(), 0.0f) << "a value that is not a number is refused";
    slider.setValueSilently(7);
    // The silent setter stores 7 without a call, so the count stays at three.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(slider.stateReading(), "value 7");
}

TEST(Widget, ToggleCallsBackOnChange) {
    GameFixture fx({}, false);
    auto& toggle = fx.rt().createObject("t").add<Toggle>();
    std::vector<bool> seen;
    toggle.onValueChanged.add([&](bool on) { seen.push_back(on); });
    toggle.setIsOn(true);
    toggle.setIsOn(true);
    toggle.setIsOn(false);
    // The state changes here without a callback, so the reading ends as on although the last value
    // reported was off.
    toggle.setIsOnSilently(true);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_EQ(toggle.stateReading(), "on true");
}

TEST(Widget, ButtonPressCountsOnlyWhenInteractableAndActive) {
    GameFixture fx({}, false);
    auto& object = fx.rt().createObject("b");
    auto& button = object.add<Button>();
    int clicks = 0;
    button.onClick.add([&] { ++clicks; });
    EXPECT_TRUE(button.press());
    button.interactable = false;
    EXPECT_FALSE(button.press());
    // Restored before the object is switched off, so that the next refusal can come only from the
    // inactive object.
    button.interactable = true;
    object.setActive(false);
    EXPECT_FALSE(button.press());
    EXPECT_EQ(clicks, 1);
}

TEST(Widget, CallbackMayChangeTheCallbacksWhileTheyRun) {
    GameFixture fx({}, false);
    auto& button = fx.rt().createObject("b").add<Button>();
    int first = 0, second = 0;
    button.onClick.add([&] {
        ++first;
        // The running callback removes itself and still uses its captures on the next line, so a
        // press must keep its callbacks alive until it is over.
        button.onClick.clear();
        button.onClick.add([&] { ++second; });
    });
    button.onClick.add([&] { ++second; });
    button.press();  // both of the first set run
    button.press();  // only the one added
    EXPECT_EQ(first, 1);
    // One call from the original second callback and one from the added one. Had the added one
    // already run during the first press, this would be 3.
    EXPECT_EQ(second, 2);
}

}  // namespace
}  // namespace th::test
