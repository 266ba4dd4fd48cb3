// The settings menu: display switches, view distance, quality and resolution, each stored as
// soon as the player changes it.
#pragma once

#include "engine/describe.h"
#include "engine/widgets.h"

namespace th {

class SettingsMenu : public Behaviour {
    TH_BEHAVIOUR(SettingsMenu)
public:
    static void describe(TypeBuilder<SettingsMenu>& b);

    // Widgets; each is set from the store when the menu starts and stores its own key on change.
    Ref<Toggle> ambientSound;   // "AmbientSound"
    Ref<Toggle> bloom;          // "Bloom"
    Ref<Toggle> showFps;        // "ShowFPS"
    Ref<Toggle> amplifyColor;   // "AmplifyColor" (colour grading)
    Ref<Toggle> fog;            // "Fog"
    Ref<Slider> viewDistance;   // "ViewDistance", a float in scene units

    // Integer flags are stored as 3 (on) or 0 (off).
    void SetAmbientSound(bool on);
    void SetBloom(bool on);
    void SetShowFPS(bool on);
    void SetAmplifyColor(bool on);
    void SetFog(bool on);
    void SetViewDistance(float distance);
    // Quality level, 0 and up.
    void SetQuality(int level);
    // Screen height: 506, 720 or 1080; other values are refused.
    void SetResolution(int height);

    static constexpr int kFirstResolution = 720;

    void onStart() override;

private:
    void connect(Ref<Toggle>& toggle, void (SettingsMenu::*set)(bool), std::string_view key);
};

}  // namespace th
