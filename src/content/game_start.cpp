// Reaching the menu from the first scene, as a start does.
#include "content/game_start.h"

#include <chrono>
#include <thread>

#include "content/scene_names.h"
#include "engine/runtime.h"
#include "engine/widgets.h"

namespace th::content {

namespace {
// Longest wait, in real time, for the remote data to move the first scene on before the menu is
// loaded by hand: shorter than the web time-out, so a stalled server does not hold a headless
// run. Offline the first scene leaves at the end of its first frame.
constexpr auto kFirstSceneWait = std::chrono::seconds(5);
constexpr const char* kPromotionClose = "Splash/Promotion/Close";
}  // namespace

bool reachMenu(Runtime& rt, std::string* error) {
    const auto until = std::chrono::steady_clock::now() + kFirstSceneWait;
    while (rt.sceneName() == kFirstScene && std::chrono::steady_clock::now() < until) {
        // A promotion on the way is closed, as a player would.
        if (SceneObject* close = rt.findPath(kPromotionClose); close && close->activeInHierarchy())
            if (Button* button = close->get<Button>()) button->press();
        rt.frame();
        // The documents come over the network: real time has to pass between frames.
        if (rt.sceneName() == kFirstScene) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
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
