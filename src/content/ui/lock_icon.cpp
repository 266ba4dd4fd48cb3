// The padlock's proportions: a shackle over the upper half, a wide body below, a keyhole.
#include "content/ui/lock_icon.h"

#include "content/ui/ui_builder.h"

namespace th::content::ui {

void lockIcon(SceneObject& parent, Rect at) {
    constexpr Color kShackle{0.78f, 0.8f, 0.84f, 1};
    constexpr Color kBody{0.98f, 0.76f, 0.2f, 1};
    constexpr Color kHole{0.12f, 0.1f, 0.08f, 1};
    const float w = at.width, h = at.height, bar = w * 0.14f;
    SceneObject& icon = panel(parent, "LockIcon", at);
    icon.get<Image>()->color = {0, 0, 0, 0};  // only its parts show
    auto part = [&](const char* name, float x, float y, float pw, float ph, Color color) {
        image(icon, name, {at.x + x * w, at.y + y * h, pw * w, ph * h}).color = color;
    };
    part("ShackleLeft", 0.22f, 0.05f, bar / w, 0.5f, kShackle);
    part("ShackleRight", 0.78f - bar / w, 0.05f, bar / w, 0.5f, kShackle);
    part("ShackleTop", 0.22f, 0.05f, 0.56f, 0.12f, kShackle);
    part("Body", 0.1f, 0.45f, 0.8f, 0.5f, kBody);
    part("Keyhole", 0.45f, 0.58f, 0.1f, 0.22f, kHole);
}

}  // namespace th::content::ui
