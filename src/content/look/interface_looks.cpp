// Interface colours. A panel's image without a sprite is its background: full-screen result and
// pause panels dim the game behind them, layout groups are transparent, smaller panels are dark
// cards. Icons get their colour by sprite. Only images still at the default white are touched,
// so colours a behaviour or a builder chose stay.
#include <set>
#include <utility>
#include <string>

#include "content/look/looks.h"

namespace th::content::look {
namespace {

constexpr Color kDim{0.02f, 0.03f, 0.05f, 0.72f};
constexpr Color kCard{0.06f, 0.08f, 0.12f, 0.8f};
constexpr Color kClear{0, 0, 0, 0};

const std::set<std::string>& dimmedPanels() {
    static const std::set<std::string> names{"LevelComplete", "LevelFail", "PauseMenu", "ResumeOffer",
                                             "OutOfFuel",     "Loading",   "Overlay"};
    return names;
}
const std::set<std::string>& layoutGroups() {
    static const std::set<std::string> names{"Quality", "Resolution", "Controls", "Colors", "HUD", "MobileControls", "Arrows"};
    return names;
}

Color spriteColor(const std::string& sprite) {
    if (sprite == "coin") return {1.0f, 0.78f, 0.15f, 1};
    if (sprite == "fuel") return {0.9f, 0.2f, 0.15f, 1};
    if (sprite == "lock") return {0.2f, 0.2f, 0.25f, 0.92f};
    if (sprite == "steering_wheel") return {0.1f, 0.1f, 0.12f, 0.55f};
    if (sprite == "countdown_ring") return {0.2f, 0.75f, 0.35f, 0.9f};
    if (sprite == "speed_bar") return {0.35f, 0.8f, 0.95f, 0.95f};
    if (sprite == "option_mark") return {1.0f, 0.72f, 0.2f, 1};
    return {0.85f, 0.85f, 0.9f, 0.85f};
}

bool fullCanvas(const Rect& r) { return r.x <= 0 && r.y <= 0 && r.width >= 1920 && r.height >= 1080; }

void dress(SceneObject& object) {
    for (const auto& component : object.components()) {
        auto* image = dynamic_cast<Image*>(component.get());
        if (!image || image->color != Color{}) continue;
        if (!image->sprite.empty()) image->color = spriteColor(image->sprite);
        else if (dimmedPanels().count(object.name())) image->color = kDim;
        else if (layoutGroups().count(object.name()) || fullCanvas(image->rect)) image->color = kClear;
        else image->color = kCard;
    }
    for (const auto& child : object.children()) dress(*child);
}

// The driving buttons carry no text of their own; these say what each does.
void labelDrivingButtons(SceneObject& canvasRoot) {
    static const std::pair<const char*, const char*> kLabels[] = {
        {"MobileControls/Throttle", "GAS"},   {"MobileControls/Brake", "BRAKE"}, {"MobileControls/Horn", "HORN"},
        {"MobileControls/Arrows/Left", "<"}, {"MobileControls/Arrows/Right", ">"},
    };
    for (const auto& [path, label] : kLabels) {
        SceneObject* object = canvasRoot.findPath(path);
        Button* button = object ? object->get<Button>() : nullptr;
        if (!button || object->child("Label")) continue;
        Text& text = object->createChild("Label").add<Text>();
        text.rect = button->rect;
        text.text = label;
        text.fontSize = 40;
    }
}

// A fuel pump drawn from plain shapes in place of the icon's square: body, dial window, hose
// and nozzle on a base. Sized to the icon's rectangle.
void drawFuelIcons(SceneObject& object) {
    for (const auto& child : object.children()) drawFuelIcons(*child);
    Image* icon = object.get<Image>();
    if (!icon || icon->sprite != "fuel" || object.child("Pump")) return;
    const Rect r = icon->rect;
    const float u = r.width / 48;
    icon->color = kClear;
    struct Part {
        const char* name;
        Rect at;  // in 48x48 icon units
        Color color;
    };
    static constexpr Color kPump{0.92f, 0.3f, 0.18f, 1}, kDark{0.62f, 0.64f, 0.7f, 1}, kGlass{0.95f, 0.95f, 0.85f, 1};
    static const Part kParts[] = {
        {"Pump", {6, 6, 24, 36}, kPump},  {"Dial", {10, 11, 16, 10}, kGlass}, {"Hose", {33, 14, 5, 24}, kDark},
        {"Nozzle", {30, 8, 12, 6}, kDark}, {"Base", {2, 42, 34, 5}, kDark},
    };
    for (const Part& part : kParts) {
        Image& image = object.createChild(part.name).add<Image>();
        image.rect = {r.x + part.at.x * u, r.y + part.at.y * u, part.at.width * u, part.at.height * u};
        image.color = part.color;
    }
}

}  // namespace

void dressInterface(SceneObject& canvasRoot) {
    labelDrivingButtons(canvasRoot);
    drawFuelIcons(canvasRoot);
    dress(canvasRoot);
}

}  // namespace th::content::look
