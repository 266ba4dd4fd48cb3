// The settings panel: the kit's settings menu (display switches, view distance, quality and
// resolution), its control-scheme buttons, the desktop's choice of controls and the ghost of the
// best run on or off. Each widget stores its own key when changed.
//
// Layout: an opaque card over the dimmed map; every row has its name in the left column and its switch, slider or
// option buttons on the right; the chosen option of a row of buttons carries a mark.
#include "content/menu/menu_parts.h"
#include "content/menu/option_row.h"
#include "content/ui/ui_builder.h"
#include "kit/control_selection.h"
#include "kit/settings_menu.h"
#include "progress/keys.h"
#include "progress/main_utility.h"

namespace th::content::menu {

namespace {

constexpr float kFirstViewDistance = 430.0f;
constexpr int kResolutions[] = {506, 720, 1080};
constexpr int kFirstResolution = 720;  // what the settings menu stores when it first opens

constexpr float kNameX = 340, kNameWidth = 360;  // the left column
constexpr float kControlX = 720;                 // where a row's control starts
constexpr float kRowHeight = 60;

float rowY(int row) { return 150 + float(row) * 80; }

void rowName(SceneObject& parent, const std::string& text, float y) {
    ui::text(parent, "Name", {kNameX, y, kNameWidth, kRowHeight}, text, 34);
}

Toggle& labelledToggle(SceneObject& panel, const char* name, const MenuData& data, int row) {
    const float y = rowY(row);
    Toggle& toggle = ui::toggle(panel, name, {kControlX, y, kRowHeight, kRowHeight}, false);
    ui::text(toggle.object(), "Label", {kNameX, y, kNameWidth, kRowHeight}, data.text(name), 34);
    return toggle;
}

// Option buttons in a row, each with a mark (a bar along its bottom edge) that the row's
// OptionRow shows on the stored value's button. Returns the buttons in order.
struct Option {
    std::string name, label;
    int value;
};
std::vector<Button*> optionRow(SceneObject& group, const std::string& key, int absentValue, const std::vector<Option>& options,
                               float width, float y) {
    auto& row = group.add<OptionRow>();
    row.key = key;
    row.absentValue = absentValue;
    std::vector<Button*> buttons;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const Rect at{kControlX + float(i) * (width + 20), y, width, kRowHeight};
        Button& button = ui::button(group, options[i].name, at, options[i].label);
        Image& mark = ui::image(button.object(), "Mark", {at.x + 16, at.y + at.height - 9, at.width - 32, 5}, "option_mark");
        row.values.push_back(options[i].value);
        row.marks.push_back(mark.object().ref());
        buttons.push_back(&button);
    }
    return buttons;
}

}  // namespace

SceneObject& buildSettingsPanel(MenuContext& menu) {
    const MenuData& data = menu.data;
    // Over the dimmed map: nothing behind the card shows through or peeks out.
    SceneObject& panel = ui::modalPanel(menu.root, "Settings", {300, 40, 1320, 1000}, false);
    ui::text(panel, "Title", {340, 60, 600, 70}, data.text("settingsTitle"), 52);

    auto& settings = panel.add<SettingsMenu>();
    settings.ambientSound = labelledToggle(panel, "AmbientSound", data, 0).ref<Toggle>();
    settings.bloom = labelledToggle(panel, "Bloom", data, 1).ref<Toggle>();
    settings.showFps = labelledToggle(panel, "ShowFPS", data, 2).ref<Toggle>();
    settings.amplifyColor = labelledToggle(panel, "ColorGrading", data, 3).ref<Toggle>();
    settings.fog = labelledToggle(panel, "Fog", data, 4).ref<Toggle>();
    // The menu shows the stored distance when it opens; until then the first-run value.
    Slider& distance = ui::slider(panel, "ViewDistance", {kControlX, rowY(5), 640, kRowHeight}, data.viewDistanceMin,
                                  data.viewDistanceMax, kFirstViewDistance);
    ui::text(distance.object(), "Label", {kNameX, rowY(5), kNameWidth, kRowHeight}, data.text("ViewDistance"), 34);
    settings.viewDistance = distance.ref<Slider>();

    SceneObject& quality = ui::panel(panel, "Quality", {kNameX, rowY(6), 1240, kRowHeight});
    rowName(quality, data.text("qualityRow"), rowY(6));
    std::vector<Option> levels;
    for (int level = 0; level < int(data.qualityNames.size()); ++level)
        levels.push_back({data.qualityNames[std::size_t(level)], data.qualityNames[std::size_t(level)], level});
    const auto qualityButtons = optionRow(quality, std::string(keys::Quality.name), 0, levels, 200, rowY(6));
    for (std::size_t i = 0; i < qualityButtons.size(); ++i)
        ui::onClick(*qualityButtons[i], settings, "SetQuality", int(i));

    SceneObject& resolution = ui::panel(panel, "Resolution", {kNameX, rowY(7), 1240, kRowHeight});
    rowName(resolution, data.text("resolutionRow"), rowY(7));
    std::vector<Option> heights;
    for (int height : kResolutions) heights.push_back({"R" + std::to_string(height), std::to_string(height) + "p", height});
    const auto resolutionButtons =
        optionRow(resolution, std::string(keys::Resolution.name), kFirstResolution, heights, 200, rowY(7));
    for (std::size_t i = 0; i < resolutionButtons.size(); ++i)
        ui::onClick(*resolutionButtons[i], settings, "SetResolution", kResolutions[i]);

    // The control selection connects its own buttons when it starts.
    auto& controls = panel.add<ControlSelection>();
    SceneObject& schemes = ui::panel(panel, "Controls", {kNameX, rowY(8), 1240, kRowHeight});
    rowName(schemes, data.text("touchControlsRow"), rowY(8));
    const auto schemeButtons = optionRow(schemes, std::string(keys::Controll.name), 0,
                                         {{"Arrows", data.text("Arrows"), 0}, {"Wheel", data.text("Wheel"), 1}, {"Tilt", data.text("Tilt"), 2}},
                                         200, rowY(8));
    controls.arrowsButton = schemeButtons[0]->ref<Button>();
    controls.wheelButton = schemeButtons[1]->ref<Button>();
    controls.tiltButton = schemeButtons[2]->ref<Button>();

    // How a level is driven in the window; the window game applies it when a level starts.
    SceneObject& desktop = ui::panel(panel, "DesktopControls", {kNameX, rowY(9), 1240, kRowHeight});
    rowName(desktop, data.text("desktopControlsRow"), rowY(9));
    const auto desktopButtons = optionRow(
        desktop, std::string(keys::DesktopControls.name), 0,
        {{"Keyboard", data.text("desktopKeyboard"), 0}, {"OnScreen", data.text("desktopOnScreen"), 1}}, 410, rowY(9));
    auto* desktopRow = desktop.get<OptionRow>();
    ui::onClick(*desktopButtons[0], *desktopRow, "Choose", 0);
    ui::onClick(*desktopButtons[1], *desktopRow, "Choose", 1);

    // The ghost of the best run in levels: shown unless "GhostOff" is 3.
    SceneObject& ghost = ui::panel(panel, "Ghost", {kNameX, rowY(10), 1240, kRowHeight});
    rowName(ghost, data.text("ghostRow"), rowY(10));
    const auto ghostButtons = optionRow(ghost, std::string(keys::GhostOff.name), keys::kOff,
                                        {{"On", data.text("ghostOn"), keys::kOff}, {"Off", data.text("ghostOff"), keys::kOn}},
                                        200, rowY(10));
    auto* ghostRow = ghost.get<OptionRow>();
    ui::onClick(*ghostButtons[0], *ghostRow, "Choose", keys::kOff);
    ui::onClick(*ghostButtons[1], *ghostRow, "Choose", keys::kOn);

    ui::onClick(ui::button(panel, "Close", {1400, 60, 180, 70}, data.text("close")), menu.utility, "SetFalse",
                kSettingsPath);
    return panel;
}

}  // namespace th::content::menu
