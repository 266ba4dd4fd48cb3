// The window shell in this process on the test display: the mouse as the touch pointer (button
// clicks, toggles, slider drags, panels that stop a press, the engine's pointer on the
// reference canvas), the platform overlays (a toast that comes and goes, a yes/no dialog) and a
// player's frame drawn straight into the window.
#include <SDL.h>
#include <gtest/gtest.h>

#include "desktop/desktop_shell.h"
#include "desktop/picture.h"
#include "desktop/window_pixels.h"
#include "desktop/x_server.h"
#include "engine/media.h"
#include "engine/render.h"
#include "engine/runtime.h"
#include "support/game_fixture.h"

// The GL driver keeps allocations until the process ends; they are not this program's leaks.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace th::test {
namespace {

constexpr float kScale = 1280.0f / 1920.0f;  // canvas units to window pixels at 1280x720

class WindowInterface : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testDisplay().ready()) << testDisplay().error();
        std::string error;
        desktop::WindowOptions options;
        options.keepFrames = true;  // the tests read its pictures
        shell = desktop::DesktopShell::open(options, &error);
        ASSERT_TRUE(shell) << error;
        shell->attach(rt);
        shell->setOverlaySource([this](desktop::OverlayState& state) { state = overlays; });
        rt.createObject("Camera").add<Camera>().object().setTag("MainCamera");
        rt.createObject("Sun").add<Light>();  // a bright day sky behind the interface
        SceneObject& canvas = rt.createObject("Canvas");
        button = &canvas.createChild("Button").add<Button>();
        button->rect = {100, 100, 300, 120};
        button->onClick.add([this] { ++clicks; });
        toggle = &canvas.createChild("Toggle").add<Toggle>();
        toggle->rect = {100, 300, 80, 80};
        slider = &canvas.createChild("Slider").add<Slider>();
        slider->rect = {100, 500, 800, 60};
        slider->maxValue = 10;
        rt.frame();  // drawn once, so the pointer knows where the widgets are
    }
    void mouse(Uint32 type, float canvasX, float canvasY) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = int(canvasX * kScale);
            e.motion.y = int(canvasY * kScale);
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = int(canvasX * kScale);
            e.button.y = int(canvasY * kScale);
        }
        SDL_PushEvent(&e);
    }
    // A key pressed and let go, then a frame.
    void key(SDL_Keycode code) {
        for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.sym = code;
            SDL_PushEvent(&e);
        }
        rt.frame();
    }
    void click(float x, float y) {
        mouse(SDL_MOUSEBUTTONDOWN, x, y);
        mouse(SDL_MOUSEBUTTONUP, x, y);
        rt.frame();
    }
    Picture shot(const std::string& name) {
        std::string error;
        EXPECT_TRUE(shell->capture(dir.file(name), &error)) << error;
        return Picture::load(dir.file(name));
    }

    TempDir dir;
    std::unique_ptr<desktop::DesktopShell> shell;
    Runtime rt{nullptr};
    desktop::OverlayState overlays;
    Button* button = nullptr;
    Toggle* toggle = nullptr;
    Slider* slider = nullptr;
    int clicks = 0;
};

TEST_F(WindowInterface, ClicksPressButtonsAndFlipToggles) {
    click(250, 160);
    EXPECT_EQ(clicks, 1);
    click(140, 340);
    EXPECT_TRUE(toggle->isOn());
    click(140, 340);
    EXPECT_FALSE(toggle->isOn());
    // Down on the button, up elsewhere: no press, as on a touch screen.
    mouse(SDL_MOUSEBUTTONDOWN, 250, 160);
    mouse(SDL_MOUSEBUTTONUP, 900, 900);
    rt.frame();
    EXPECT_EQ(clicks, 1);
    // Not interactable: no press.
    button->interactable = false;
    rt.frame();
    click(250, 160);
    EXPECT_EQ(clicks, 1);
}

TEST_F(WindowInterface, PointerIsOnTheReferenceCanvasAndDragsSliders) {
    mouse(SDL_MOUSEBUTTONDOWN, 300, 530);  // a quarter along the slider
    rt.frame();
    EXPECT_NEAR(slider->value(), 2.5f, 0.1f);
    EXPECT_TRUE(rt.input().pointer().held);
    EXPECT_NEAR(rt.input().pointer().x, 300, 2);
    EXPECT_NEAR(rt.input().pointer().y, 530, 2);
    mouse(SDL_MOUSEMOTION, 700, 560);
    rt.frame();
    EXPECT_NEAR(slider->value(), 7.5f, 0.1f);
    mouse(SDL_MOUSEBUTTONUP, 700, 560);
    rt.frame();
    EXPECT_FALSE(rt.input().pointer().held);
}

TEST_F(WindowInterface, APanelAboveAButtonTakesThePress) {
    Image& panel = rt.createObject("Panel").add<Image>();
    panel.rect = {0, 0, 1920, 1080};
    panel.color = {0, 0, 0, 0.6f};
    rt.frame();
    click(250, 160);
    EXPECT_EQ(clicks, 0);
    panel.color.a = 0;  // a transparent layout group does not
    rt.frame();
    click(250, 160);
    EXPECT_EQ(clicks, 1);
}

TEST_F(WindowInterface, DraggingScrolledContentMovesItAndDropsThePress) {
    SceneObject& map = rt.createObject("Map");
    auto& scroll = map.add<ScrollContent>();
    scroll.minX = -500;
    scroll.maxX = 500;
    map.add<Image>().color = {0, 0, 0, 0};  // the viewport: the whole canvas
    map.get<Image>()->rect = {0, 0, 1920, 1080};
    Button& level = map.createChild("Level").add<Button>();
    level.rect = {800, 400, 200, 200};
    int levelClicks = 0;
    level.onClick.add([&] { ++levelClicks; });
    rt.frame();
    mouse(SDL_MOUSEBUTTONDOWN, 900, 500);  // on the button
    mouse(SDL_MOUSEMOTION, 700, 500);
    mouse(SDL_MOUSEBUTTONUP, 700, 500);
    rt.frame();
    EXPECT_NEAR(map.transform().localPosition().x, -200, 2);
    EXPECT_EQ(levelClicks, 0) << "a drag is not a click";
    // The button moved with its content: a click where it shows now presses it.
    click(700, 500);
    EXPECT_EQ(levelClicks, 1);
    // Dragged past the end it stops there; the wheel moves it a step at a time.
    mouse(SDL_MOUSEBUTTONDOWN, 100, 900);
    mouse(SDL_MOUSEMOTION, 1900, 900);
    mouse(SDL_MOUSEBUTTONUP, 1900, 900);
    rt.frame();
    EXPECT_FLOAT_EQ(map.transform().localPosition().x, 500);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    SDL_PushEvent(&wheel);
    rt.frame();
    EXPECT_NEAR(map.transform().localPosition().x, 80, 2);
}

TEST_F(WindowInterface, ToastAppearsAndLeaves) {
    const Picture before = shot("before.png");
    overlays.toast.text = "Coins Rewarded";
    rt.frame();
    const Picture shown = shot("shown.png");
    overlays.toast = {};
    rt.frame();
    const Picture after = shot("after.png");
    // The toast sits at the bottom centre: white text on a dark pill.
    const auto white = [](const Rgb& c) { return c.r > 220 && c.g > 220 && c.b > 220; };
    EXPECT_GT(shown.fraction(0.35, 0.78, 0.65, 0.9, white), 0.01);
    EXPECT_LT(before.fraction(0.35, 0.78, 0.65, 0.9, white), 0.001);
    EXPECT_LT(shown.mean(0.35, 0.78, 0.65, 0.9).luminance(), before.mean(0.35, 0.78, 0.65, 0.9).luminance());
    EXPECT_LT(after.difference(before), 0.05);
    EXPECT_GT(shown.difference(before), 0.2);
}

TEST_F(WindowInterface, DialogTakesThePointerAndAnswersOnce) {
    std::vector<bool> answers;
    overlays.dialog.open = true;
    overlays.dialog.title = "New game";
    overlays.dialog.message = "Install it?";
    overlays.dialog.answer = [&](bool yes) { answers.push_back(yes); };
    rt.frame();
    click(250, 160);  // the button under the dialog is not pressed
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(answers.empty());
    click(1150, 650);  // "Yes"
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0]);
    click(770, 650);  // "No"
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[1]);
}

// Keys: the arrows move a focus between the widgets of the top-most panel only, Enter presses
// the focused one, Escape presses the top panel's cancel button; an open dialog takes the keys
// (Escape answers No, Enter its focused answer, No first); driving controls are skipped.
TEST_F(WindowInterface, KeysMoveTheFocusInTheTopPanelAndEscapePressesItsCancelButton) {
    int quits = 0, oks = 0, closes = 0;
    Button& quit = rt.findPath("Canvas")->createChild("Quit").add<Button>();
    quit.rect = {100, 900, 300, 100};
    quit.cancel = true;
    quit.onClick.add([&] { ++quits; });
    slider->navigable = false;  // a gauge
    rt.frame();

    key(SDLK_RIGHT);  // shows the focus on the first widget
    key(SDLK_RETURN);
    EXPECT_EQ(clicks, 1) << "Enter pressed the focused button";
    key(SDLK_DOWN);  // to the toggle
    key(SDLK_RETURN);
    EXPECT_TRUE(toggle->isOn());
    key(SDLK_DOWN);  // past the gauge, to Quit
    key(SDLK_RETURN);
    EXPECT_EQ(quits, 1);
    key(SDLK_ESCAPE);
    EXPECT_EQ(quits, 2) << "Escape on the screen presses its cancel button";

    // A card over the screen takes the keys; the screen's cancel button beside it is left alone.
    SceneObject& card = rt.createObject("Card");
    Image& background = card.add<Image>();
    background.rect = {800, 100, 700, 400};
    background.color = {0, 0, 0, 0.8f};
    Button& ok = card.createChild("Ok").add<Button>();
    ok.rect = {850, 200, 250, 100};
    ok.onClick.add([&] { ++oks; });
    Button& close = card.createChild("Close").add<Button>();
    close.rect = {1150, 200, 250, 100};
    close.cancel = true;
    close.onClick.add([&] { ++closes; });
    rt.frame();
    key(SDLK_LEFT);  // the card is on top: its first button takes the focus
    key(SDLK_RETURN);
    EXPECT_EQ(oks, 1);
    key(SDLK_LEFT);
    key(SDLK_DOWN);
    key(SDLK_RETURN);
    EXPECT_EQ(oks, 2) << "no way out of the card with the arrows";
    EXPECT_EQ(quits, 2);
    key(SDLK_ESCAPE);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(quits, 2);

    std::vector<bool> answers;
    overlays.dialog.open = true;
    overlays.dialog.answer = [&](bool yes) { answers.push_back(yes); };
    rt.frame();
    key(SDLK_ESCAPE);
    key(SDLK_RETURN);
    key(SDLK_RIGHT);
    key(SDLK_RETURN);
    EXPECT_EQ(answers, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(oks, 2);
}

// A player's window draws each frame straight into the window, without the copy kept for
// captures: the X server shows the frame, and a capture says why it cannot be taken.
TEST(WindowFrames, APlayersFrameGoesStraightToTheWindow) {
    ASSERT_TRUE(testDisplay().ready()) << testDisplay().error();
    std::string error;
    auto shell = desktop::DesktopShell::open({}, &error);
    ASSERT_TRUE(shell) << error;
    Runtime rt{nullptr};
    shell->attach(rt);
    rt.createObject("Camera").add<Camera>().object().setTag("MainCamera");
    rt.createObject("Sun").add<Light>();
    Image& patch = rt.createObject("Canvas").createChild("Patch").add<Image>();
    patch.rect = {0, 540, 960, 540};  // the lower left quarter of the canvas
    patch.color = {1, 0, 1, 1};
    // Low draws the scene into the window; Medium and High end their post-process there.
    for (int quality : {0, 1, 2}) {
        rt.prefs().setInt("Quality", quality);
        rt.frame();
        WindowPixels shown;
        ASSERT_TRUE(readCurrentWindow(shown, &error)) << error;
        ASSERT_EQ(shown.width, 1280);
        const auto patchPixel = shown.at(320, 540), skyPixel = shown.at(960, 100);
        EXPECT_GT(patchPixel[0], 240) << "quality " << quality;
        EXPECT_LT(patchPixel[1], 16) << "quality " << quality;
        EXPECT_GT(patchPixel[2], 240) << "quality " << quality;
        EXPECT_GT(skyPixel[2], skyPixel[0] + 20) << "the day sky above, quality " << quality;
    }
    EXPECT_FALSE(shell->capture(TempDir().file("frame.png"), &error));
    EXPECT_EQ(error, "this window does not keep its frames for captures");
}

}  // namespace
}  // namespace th::test
