// Menu buttons: load a scene behind the loading overlay, or quit.
#include "progress/main_menu.h"

#include "engine/runtime.h"

namespace th {

void MainMenu::LoadLevel(const std::string& scene) {
    if (SceneObject* loading = Loading.get()) loading->setActive(true);
    runtime().loadScene(scene);
}

void MainMenu::Exit() { runtime().app().quitRequested = true; }

}  // namespace th
