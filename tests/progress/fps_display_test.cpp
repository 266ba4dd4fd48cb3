// The frame-rate read-out: switched by "ShowFPS", smoothing, label text and geometry.
#include "progress/fps_display.h"

#include <gtest/gtest.h>

#include "engine/prefs_store.h"
#include "progress/register_progress_types.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

// Checks the frame-rate read-out in two ways: live in a one-object scene, and through its static
// geometry and text functions. The scene tests write "ShowFPS" first, then load "Level" and run
// frames, because the setting has to be in place when the display starts. The smoothed deltaTime
// is read straight from the behaviour and the finished label from the runtime's GUI list.
class FPSDisplayTest : public ::testing::Test {
protected:
    GameFixture fx{[](Runtime& rt) {
                       registerProgressTypes();
                       rt.addScene("Level", 2, [](Runtime& r) { r.createObject("Hud").add<FPSDisplay>(); });
                   },
                   false};
    FPSDisplay& display() { return *fx.get("Hud").get<FPSDisplay>(); }
};

TEST_F(FPSDisplayTest, SettlesAtTheFrameRateWhenSwitchedOn) {
    fx.prefs().setInt("ShowFPS", 3);
    fx.loadNow("Level");
    // The gap to the true frame time shrinks to nine tenths each frame, so after 300 frames it is
    // far below the tolerance.
    fx.frames(300);
    EXPECT_NEAR(display().deltaTime, 1.0f / 60.0f, 1e-6f);
    const auto& labels = fx.rt().gui().labels();
    ASSERT_EQ(labels.size(), 1u);
    // 1/60 s is 16.67 ms, shown with one decimal as 16.7.
    EXPECT_EQ(labels[0].text, "16.7 ms (60 fps)");
    EXPECT_EQ(labels[0].color, (Color{0, 0, 0, 1}));
    EXPECT_EQ(labels[0].anchor, TextAnchor::UpperCenter);
    EXPECT_EQ(labels[0].rect.x, 0);
    EXPECT_EQ(labels[0].rect.y, 0);
    EXPECT_EQ(labels[0].rect.width, 1920);
    EXPECT_EQ(labels[0].rect.height, 21);
    EXPECT_EQ(labels[0].fontSize, 36);
}

TEST_F(FPSDisplayTest, OffUnlessTheSettingIsThree) {
    for (int setting : {0, 1, 2}) {
        fx.prefs().setInt("ShowFPS", setting);
        fx.loadNow("Level");
        fx.frames(10);
        EXPECT_FALSE(display().enabled()) << setting;
        // Zero shows that a switched-off display does not even measure, besides drawing nothing.
        EXPECT_EQ(display().deltaTime, 0.0f) << setting;
        EXPECT_TRUE(fx.rt().gui().labels().empty()) << setting;
    }
}

TEST_F(FPSDisplayTest, SmoothingMovesATenthOfTheWayEachFrame) {
    fx.prefs().setInt("ShowFPS", 3);
    fx.rt().clock().setFixedFrameRate(50);
    fx.loadNow("Level");
    fx.frames(1);
    // At 50 fps a frame lasts 0.02 s: the first step goes from 0 to 0.02 * 0.1 = 0.002, the second
    // adds (0.02 - 0.002) * 0.1 to reach 0.0038.
    EXPECT_NEAR(display().deltaTime, 0.002f, 1e-7f);
    fx.frames(1);
    EXPECT_NEAR(display().deltaTime, 0.0038f, 1e-7f);
    // Paused game (time scale 0): the read-out still measures frames.
    fx.rt().clock().setTimeScale(0);
    fx.frames(200);
    EXPECT_NEAR(display().deltaTime, 0.02f, 1e-6f);
}

TEST_F(FPSDisplayTest, GeometryUsesIntegerDivisions) {
    struct Case {
        int height;
        float rectHeight;
        int font;
    };
    // The expected values are height / 50 and height / 30 with the remainder dropped: 1079 gives
    // 21 and 35, and 49 gives a rectangle of height 0 with font size 1.
    for (const Case& c : {Case{1080, 21, 36}, Case{720, 14, 24}, Case{1079, 21, 35}, Case{599, 11, 19}, Case{49, 0, 1}}) {
        EXPECT_EQ(FPSDisplay::labelRect(1280, c.height).height, c.rectHeight) << c.height;
        EXPECT_EQ(FPSDisplay::labelRect(1280, c.height).width, 1280) << c.height;
        EXPECT_EQ(FPSDisplay::fontSize(c.height), c.font) << c.height;
    }
}

TEST_F(FPSDisplayTest, LabelTextFormats) {
    struct Case {
        float deltaTime;
        const char* text;
    };
    // A frame time of zero, as before the first measured frame, must read 0 fps instead of
    // dividing by zero.
    for (const Case& c : {Case{1.0f / 60, "16.7 ms (60 fps)"}, Case{0.02f, "20.0 ms (50 fps)"},
                          Case{1.0f / 144, "6.9 ms (144 fps)"}, Case{0.25f, "250.0 ms (4 fps)"},
                          Case{0.0f, "0.0 ms (0 fps)"}})
        EXPECT_EQ(FPSDisplay::labelText(c.deltaTime), c.text) << c.deltaTime;
}

}  // namespace
}  // namespace th::test
