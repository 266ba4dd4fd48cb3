// The menu's first-run defaults and general-purpose button actions.
#pragma once

#include <string>

#include "engine/describe.h"

namespace th {

class MainUtility : public Behaviour {
    TH_BEHAVIOUR(MainUtility)
public:
    static void describe(TypeBuilder<MainUtility>& b);

    // Coin balance given on the first run.
    int startingScore = 1400000;
    // The E key adds coins only with this on: a developer setting, off in the game's defaults.
    bool developerKeys = false;

    void Exit();
    void SetTrue(SceneObject* target);
    void SetFalse(SceneObject* target);
    void ToggleObject(SceneObject* target);
    void LoadLevel(const std::string& scene);
    void OpenURL(const std::string& url);
    void PrivacyLink();
    void Destroyveh();

    void onCreate() override;
    void onUpdate() override;

private:
    // Console forms of the target operations: the target is a scene-object path.
    void setTrueAt(const std::string& path);
    void setFalseAt(const std::string& path);
    void toggleObjectAt(const std::string& path);
};

}  // namespace th
