// The settings panel: the kit's settings menu (display switches, view distance, quality and
// resolution) and its control-scheme buttons. Each widget stores its own key when changed.
#include "content/menu/menu_parts.h"
#include "content/ui/ui_builder.h"
#include "kit/control_selection.h"
#include "kit/settings_menu.h"
#include "progress/main_utility.h"

namespace th::content::menu {

namespace {

constexpr float kFirstViewDistance = 430.0f;
constexpr int kResolutions[] = {506, 720, 1080};

Toggle& labelledToggle(SceneObject& panel, const char* name, const MenuData& data, float y) {
    Toggle& toggle = ui::toggle(panel, name, {420, y, 80, 60}, false);
    ui::text(toggle.object(), "Label", {520, y, 500, 60}, data.text(name), 34);
    return toggle;
}

}  // namespace

SceneObject& buildSettingsPanel(MenuContext& menu) {
    const MenuData& data = menu.data;
    SceneObject& panel = ui::panel(menu.root, "Settings", {360, 90, 1200, 900}, false);
    ui::text(panel, "Title", {420, 110, 600, 70}, data.text("settingsTitle"), 52);

    auto& settings = panel.add<SettingsMenu>();
    settings.ambientSound = labelledToggle(panel, "AmbientSound", data, 200).ref<Toggle>();
    settings.bloom = labelledToggle(panel, "Bloom", data, 270).ref<Toggle>();
    settings.showFps = labelledToggle(panel, "ShowFPS", data, 340).ref<Toggle>();
    settings.amplifyColor = labelledToggle(panel, "ColorGrading", data, 410).ref<Toggle>();
    settings.fog = labelledToggle(panel, "Fog", data, 480).ref<Toggle>();
    // The menu shows the stored distance when it opens; until then the first-run value.
    Slider& distance = ui::slider(panel, "ViewDistance", {420, 560, 600, 50}, data.viewDistanceMin,
                                  data.viewDistanceMax, kFirstViewDistance);
    ui::text(distance.object(), "Label", {1040, 560, 400, 50}, data.text("ViewDistance"), 34);
    settings.viewDistance = distance.ref<Slider>();

    SceneObject& quality = ui::panel(panel, "Quality", {420, 630, 1100, 70});
    for (int level = 0; level < int(data.qualityNames.size()); ++level) {
        const std::string& name = data.qualityNames[std::size_t(level)];
        ui::onClick(ui::button(quality, name, {420 + float(level) * 230, 630, 210, 70}, name), settings,
                    "SetQuality", level);
    }
    SceneObject& resolution = ui::panel(panel, "Resolution", {420, 720, 1100, 70});
    for (std::size_t i = 0; i < std::size(kResolutions); ++i) {
        const std::string height = std::to_string(kResolutions[i]);
        ui::onClick(ui::button(resolution, "R" + height, {420 + float(i) * 230, 720, 210, 70}, height + "p"),
                    settings, "SetResolution", kResolutions[i]);
    }

    // The control selection connects its own buttons when it starts.
    auto& controls = panel.add<ControlSelection>();
    SceneObject& schemes = ui::panel(panel, "Controls", {420, 810, 1100, 70});
    controls.arrowsButton =
        ui::button(schemes, "Arrows", {420, 810, 210, 70}, data.text("Arrows")).ref<Button>();
    controls.wheelButton =
        ui::button(schemes, "Wheel", {650, 810, 210, 70}, data.text("Wheel")).ref<Button>();
    controls.tiltButton = ui::button(schemes, "Tilt", {880, 810, 210, 70}, data.text("Tilt")).ref<Button>();

    ui::onClick(ui::button(panel, "Close", {1340, 110, 180, 70}, data.text("close")), menu.utility,
                "SetFalse", kSettingsPath);
    return panel;
}

}  // namespace th::content::menu
