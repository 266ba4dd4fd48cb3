// The demo scene set's builders.
#include "console/demo_scenes.h"

#include "console/demo_board.h"
#include "console/demo_splash.h"
#include "engine/runtime.h"
#include "engine/widgets.h"

namespace th::console {

namespace {

void buildSplash(Runtime& rt) {
    SceneObject& root = rt.createObject("Splash");
    root.createChild("Title").add<Text>().text = "Trailhaul";
    // The behaviour leaves this scene by loading "Demo" by name, so that name must match the one
    // registered in installDemoScenes.
    root.add<DemoSplash>();
}

void buildDemo(Runtime& rt) {
    SceneObject& canvas = rt.createObject("Canvas");
    SceneObject& points = canvas.createChild("Points");
    Text& label = points.add<Text>();
    SceneObject& addButton = canvas.createChild("AddButton");
    Button& button = addButton.add<Button>();
    addButton.createChild("Label").add<Text>().text = "+1";
    Toggle& sound = canvas.createChild("Sound").add<Toggle>();
    Slider& volume = canvas.createChild("Volume").add<Slider>();
    SceneObject& bonus = canvas.createChild("Bonus");
    bonus.add<Text>().text = "Bonus!";
    // Hidden from the start; DemoBoard::show() decides from then on, by the points loaded from the
    // store.
    bonus.setActive(false);

    SceneObject& boardObject = rt.createObject("Board");
    boardObject.setTag("GameController");
    boardObject.transform().setPosition({0, 1.5f, -2});
    DemoBoard& board = boardObject.add<DemoBoard>();
    // These references are filled in after the behaviour is added, so the board's onCreate has to
    // run later than this: it hooks only the widgets whose references are set.
    board.label = label.ref<Text>();
    board.bonus = bonus.ref();
    board.sound = sound.ref<Toggle>();
    board.volume = volume.ref<Slider>();
    board.add = button.ref<Button>();
}

}  // namespace

// Index 0 is the scene a session loads when it starts, so the splash has to keep it.
void installDemoScenes(Runtime& runtime) {
    registerTypes<DemoSplash, DemoBoard>();
    runtime.addScene("Splash", 0, buildSplash);
    runtime.addScene("Demo", 1, buildDemo);
}

}  // namespace th::console
