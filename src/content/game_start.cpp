// Reaching the menu from the first scene, as a start does.
#include "content/game_start.h"

#include "content/scene_names.h"
#include "engine/runtime.h"

namespace th::content {

namespace {
// The splash asks for the menu on its first frame; a few more are headroom.
constexpr int kFirstSceneFrames = 3;
}  // namespace

bool reachMenu(Runtime& rt, std::string* error) {
    for (int frame = 0; frame < kFirstSceneFrames && rt.sceneName() == kFirstScene; ++frame) rt.frame();
    if (rt.sceneName() != kMenuScene) {
        rt.loadScene(std::string(kMenuScene));
        rt.finishFrameNow();
    }
    if (rt.sceneName() != kMenuScene) {
        if (error) *error = "menu: the menu scene did not open";
        return false;
    }
    rt.runFrames(1);
    return true;
}

bool startAtMenu(Runtime& rt, std::string* error) {
    if (rt.loadScene(kFirstSceneIndex)) rt.finishFrameNow();
    return reachMenu(rt, error);
}

}  // namespace th::content
