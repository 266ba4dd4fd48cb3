// Menu buttons that load a scene by name (behind a loading overlay) or quit.
#pragma once

#include <string>

#include "engine/describe.h"

namespace th {

class MainMenu : public Behaviour {
    TH_BEHAVIOUR(MainMenu)
public:
    static void describe(TypeBuilder<MainMenu>& b) {
        b.field("Loading", &MainMenu::Loading).op("LoadLevel", &MainMenu::LoadLevel).op("Exit", &MainMenu::Exit);
    }

    // Shown while the next scene loads.
    ObjectRef Loading;

    void LoadLevel(const std::string& scene);
    void Exit();
};

}  // namespace th
