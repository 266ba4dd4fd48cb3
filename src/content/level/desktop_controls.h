// The window game's choice of level controls, stored in "DesktopControls": keyboard and game
// controller (absent or 0, the default) or the on-screen buttons (1, for touch screens and mouse
// players). The window game provides this service; the level scenes it loads start in the chosen
// mode. Without it (the headless game, the console) a level keeps the scene's touch controls.
#pragma once

namespace th::content {

struct DesktopControls {
    static constexpr int kKeyboard = 0;
    static constexpr int kOnScreenButtons = 1;
};

}  // namespace th::content
