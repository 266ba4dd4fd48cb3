// The settings menu: syncing its widgets from the store and storing each change.
#include "kit/settings_menu.h"

#include "engine/log.h"
#include "engine/prefs_store.h"

namespace th {

// The kit keeps its own key names; they match the game's key catalogue.
namespace {
// Keeps the menu's widgets and the preferences store in step. At start the toggles and the slider
// are filled from the store and only then given handlers; from there each change goes through a
// setter that writes one key at once. The setters only write to the store, and nothing here
// applies a setting to the display or sound.
constexpr std::string_view kAmbientSound = "AmbientSound";
constexpr std::string_view kBloom = "Bloom";
constexpr std::string_view kShowFPS = "ShowFPS";
constexpr std::string_view kAmplifyColor = "AmplifyColor";
constexpr std::string_view kFog = "Fog";
constexpr std::string_view kViewDistance = "ViewDistance";
constexpr std::string_view kQuality = "Quality";
constexpr std::string_view kResolution = "Resolution";
// Reading and writing share this pair, so changing a number would make flags already stored read
// differently.
constexpr int kOn = 3;
constexpr int kOff = 0;
}  // namespace

// Quality and resolution have no widget field, so onStart connects nothing for them; their setters
// are registered here as operations instead.
void SettingsMenu::describe(TypeBuilder<SettingsMenu>& b) {
    b.field("ambientSound", &SettingsMenu::ambientSound)
        .field("bloom", &SettingsMenu::bloom)
        .field("showFps", &SettingsMenu::showFps)
        .field("amplifyColor", &SettingsMenu::amplifyColor)
        .field("fog", &SettingsMenu::fog)
        .field("viewDistance", &SettingsMenu::viewDistance)
        .op("SetAmbientSound", &SettingsMenu::SetAmbientSound)
        .op("SetBloom", &SettingsMenu::SetBloom)
        .op("SetShowFPS", &SettingsMenu::SetShowFPS)
        .op("SetAmplifyColor", &SettingsMenu::SetAmplifyColor)
        .op("SetFog", &SettingsMenu::SetFog)
        .op("SetViewDistance", &SettingsMenu::SetViewDistance)
        .op("SetQuality", &SettingsMenu::SetQuality)
        .op("SetResolution", &SettingsMenu::SetResolution);
}

void SettingsMenu::onStart() {
    // Fills in 720 only when no resolution is stored, so an earlier choice survives.
    if (!prefs().has(kResolution)) prefs().setInt(kResolution, kFirstResolution);
    // The setter and the key in each call must belong to the same flag: the key is only read for
    // display, while the setter writes under its own constant. A mixed pair would show one setting
    // and store another.
    connect(ambientSound, &SettingsMenu::SetAmbientSound, kAmbientSound);
    connect(bloom, &SettingsMenu::SetBloom, kBloom);
    connect(showFps, &SettingsMenu::SetShowFPS, kShowFPS);
    connect(amplifyColor, &SettingsMenu::SetAmplifyColor, kAmplifyColor);
    connect(fog, &SettingsMenu::SetFog, kFog);
    if (Slider* slider = viewDistance.get()) {
        slider->setValueSilently(prefs().getFloat(kViewDistance));
        slider->onValueChanged.add([self = ref<SettingsMenu>()](float value) {
            if (SettingsMenu* menu = self.get()) menu->SetViewDistance(value);
        });
    }
}

// Shows the stored flag without storing anything, then stores every change the player makes.
void SettingsMenu::connect(Ref<Toggle>& toggle, void (SettingsMenu::*set)(bool), std::string_view key) {
    Toggle* widget = toggle.get();
    if (!widget) return;
    // Only an exact 3 shows as on; a stored 1 would appear as off.
    widget->setIsOnSilently(prefs().getInt(key) == kOn);
    // The setter travels as a member pointer, so one handler body serves all five toggles.
    widget->onValueChanged.add([self = ref<SettingsMenu>(), set](bool on) {
        if (SettingsMenu* menu = self.get()) (menu->*set)(on);
    });
}

void SettingsMenu::SetAmbientSound(bool on) { prefs().setInt(kAmbientSound, on ? kOn : kOff); }
void SettingsMenu::SetBloom(bool on) { prefs().setInt(kBloom, on ? kOn : kOff); }
void SettingsMenu::SetShowFPS(bool on) { prefs().setInt(kShowFPS, on ? kOn : kOff); }
void SettingsMenu::SetAmplifyColor(bool on) { prefs().setInt(kAmplifyColor, on ? kOn : kOff); }
void SettingsMenu::SetFog(bool on) { prefs().setInt(kFog, on ? kOn : kOff); }
void SettingsMenu::SetViewDistance(float distance) { prefs().setFloat(kViewDistance, distance); }

void SettingsMenu::SetQuality(int level) {
    // Zero is the lowest level accepted; a refused one leaves the stored level as it was.
    if (level < 0) {
        Log::warning("SettingsMenu: quality level " + std::to_string(level) + " refused");
        return;
    }
    prefs().setInt(kQuality, level);
}

void SettingsMenu::SetResolution(int height) {
    // Matches exact heights, not a range: 900 is refused although it lies between 720 and 1080.
    if (height != 506 && height != 720 && height != 1080) {
        Log::warning("SettingsMenu: resolution " + std::to_string(height) + " refused");
        return;
    }
    prefs().setInt(kResolution, height);
}

}  // namespace th
