// The engine's widgets, immediate-mode labels and the platform overlays, on ImGui draw lists.
#include "desktop/interface_drawer.h"

#include <epoxy/gl.h>
#include <imgui.h>
#include <stb_image.h>

#include <algorithm>

#include "engine/immediate_gui.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"

namespace th::desktop {
namespace {

// Turns one frame's widgets, labels and overlays into ImGui draw-list commands. draw() first
// stores the mapping and the window size derived from it, because the helpers read both, then
// paints widgets, labels, highlights and overlays in that order, so later ones cover earlier ones.
// Widgets and labels are placed in canvas units and mapped to window pixels; overlays are laid out
// mostly in window pixels. The drawn list and the hit boxes are rebuilt on each draw() for input
// code to read afterwards. Picture textures stay cached by path until destruction, which needs the
// GL context current.
ImU32 colorOf(const Color& c, float alphaScale = 1) {
    // Adding 0.5 rounds to the nearest step: 0.16 gives 40.8, then 41. The clamp comes first
    // because IM_COL32 shifts the values without masking, so a channel above 255 would spill into
    // its neighbour.
    auto byte = [](float v) { return int(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a * alphaScale));
}

constexpr Color kButton{0.16f, 0.42f, 0.78f, 0.92f};
constexpr Color kButtonOff{0.3f, 0.32f, 0.36f, 0.8f};
constexpr Color kTrack{0.1f, 0.1f, 0.12f, 0.75f};
constexpr Color kFill{0.3f, 0.8f, 0.35f, 1};
constexpr Color kKnob{0.95f, 0.95f, 0.95f, 1};

}  // namespace

InterfaceDrawer::~InterfaceDrawer() {
    for (auto& [path, texture] : pictures_)
        if (texture) glDeleteTextures(1, &texture);
}

unsigned InterfaceDrawer::picture(const std::string& path) {
    if (path.empty()) return 0;
    auto it = pictures_.find(path);
    // A cached 0 is returned as well, which is how a failed load stays failed without touching the
    // disk again.
    if (it != pictures_.end()) return it->second;
    unsigned texture = 0;
    int width = 0, height = 0, channels = 0;
    // The last argument makes stb_image expand any file to four channels, matching the GL_RGBA
    // upload below.
    if (unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4)) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps; without
        // this line the texture would be incomplete and not show.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        stbi_image_free(pixels);
        // Written only on success, so the aspect may be looked up only after picture() has
        // returned a nonzero texture.
        pictureAspect_[path] = height > 0 ? float(width) / float(height) : 1.0f;
    } else {
        Log::warning("cannot read the picture " + path);
    }
    pictures_[path] = texture;  // a picture that cannot be read is not tried again
    return texture;
}

Rect shownRect(const Widget& widget) {
    Rect r = widget.rect;
    // The walk starts at the widget's own object and goes up to the root, so nested scrolls add
    // up. Content resting at its origin adds nothing; content at local x -200 with originX 0 moves
    // the widget 200 units left.
    for (const SceneObject* o = &widget.object(); o; o = o->parent()) {
        const auto* scroll = o->get<ScrollContent>();
        if (!scroll) continue;
        const Vec3 p = o->transform().localPosition();
        r.x += p.x - scroll->originX;
        r.y -= p.y - scroll->originY;
    }
    return r;
}

// Greedy filling: each finished word joins the current line if the result still fits. If ten
// characters fit, "one two three" becomes "one two" and "three".
std::vector<std::string> InterfaceDrawer::wrap(const std::string& value, float size, float width) const {
    std::vector<std::string> lines;
    std::string line, word;
    auto fits = [&](const std::string& t) { return font_->CalcTextSizeA(size, 1e9f, 0, t.c_str()).x <= width; };
    auto flushWord = [&] {
        // Repeated spaces arrive here with no word gathered, so they collapse into one.
        if (word.empty()) return;
        const std::string joined = line.empty() ? word : line + " " + word;
        // An empty line takes its word unmeasured; otherwise a word wider than the limit would
        // push an empty line first.
        if (line.empty() || fits(joined)) {
            line = joined;
        } else {
            lines.push_back(line);
            line = word;
        }
        word.clear();
    };
    for (char c : value) {
        if (c == ' ') flushWord();
        else word += c;
    }
    // The last word has no space after it to flush it.
    flushWord();
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The box only positions the text and does not clip it; x1 and y1 matter only when centred.
void InterfaceDrawer::text(ImDrawList& list, const std::string& value, float size, float x0, float y0, float x1, float y1,
                           unsigned color, bool centred) {
    if (value.empty()) return;
    const ImVec2 extent = font_->CalcTextSizeA(size, 1e9f, 0, value.c_str());
    const float x = centred ? (x0 + x1 - extent.x) * 0.5f : x0;
    const float y = centred ? (y0 + y1 - extent.y) * 0.5f : y0;
    // The shadow goes first so the text covers it. It is shifted by 5% of the size (1.5 pixels at
    // 30) and has half the text's alpha, which sits in the top byte, so it fades along with the
    // text.
    list.AddText(font_, size, {x + size * 0.05f, y + size * 0.05f}, IM_COL32(0, 0, 0, (color >> 24) / 2), value.c_str());
    list.AddText(font_, size, {x, y}, color, value.c_str());
}

void InterfaceDrawer::drawWidget(Widget& widget, ImDrawList& list) {
    const Rect r = shownRect(widget);
    // Skips what lies wholly outside the canvas. This only saves drawing: draw() still lists the
    // widget, so keys can reach scrolled-out content.
    if (r.x > CanvasMapping::kWidth || r.y > CanvasMapping::kHeight || r.x + r.width < 0 || r.y + r.height < 0) return;
    const float x0 = mapping_.toWindowX(r.x), y0 = mapping_.toWindowY(r.y);
    const float x1 = mapping_.toWindowX(r.x + r.width), y1 = mapping_.toWindowY(r.y + r.height);
    const float rounding = 6 * mapping_.scale;
    if (auto* image = dynamic_cast<Image*>(&widget)) {
        if (image->color.a <= 0) return;
        // The fill cuts the right edge: 0.25 of a 200-pixel image paints its left 50 pixels.
        const float fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
        list.AddRectFilled({x0, y0}, {x0 + (x1 - x0) * fill, y1}, colorOf(image->color), rounding);
    } else if (auto* label = dynamic_cast<Text*>(&widget)) {
        text(list, label->text, label->fontSize * mapping_.scale, x0, y0, x1, y1, colorOf(label->color), true);
    } else if (auto* button = dynamic_cast<Button*>(&widget)) {
        // A button with its own image is drawn by the image.
        if (button->object().get<Image>()) return;
        list.AddRectFilled({x0, y0}, {x1, y1}, colorOf(button->interactable ? kButton : kButtonOff), rounding);
        list.AddRect({x0, y0}, {x1, y1}, IM_COL32(255, 255, 255, 70), rounding, 0, 2 * mapping_.scale);
    } else if (auto* toggle = dynamic_cast<Toggle*>(&widget)) {
        // The box is a square as tall as the widget, at its left end; the rest of the rectangle
        // stays unpainted here.
        const float side = y1 - y0;
        list.AddRectFilled({x0, y0}, {x0 + side, y1}, colorOf(kTrack), rounding);
        if (toggle->isOn()) {
            const float inset = side * 0.2f;
            list.AddRectFilled({x0 + inset, y0 + inset}, {x0 + side - inset, y1 - inset}, colorOf(kFill), rounding);
        }
    } else if (auto* slider = dynamic_cast<Slider*>(&widget)) {
        const float span = slider->maxValue - slider->minValue;
        // An empty or reversed range puts the knob at the left instead of dividing by zero. With
        // range 0 to 10, a value of 2.5 gives 0.25.
        const float t = span > 0 ? std::clamp((slider->value() - slider->minValue) / span, 0.0f, 1.0f) : 0.0f;
        // The track takes 60% of the height. At 40 pixels, half is 12 and the knob's radius 18, so
        // the knob fits vertically but passes the track's ends by 18 at the extremes.
        const float mid = (y0 + y1) * 0.5f, half = (y1 - y0) * 0.3f;
        list.AddRectFilled({x0, mid - half}, {x1, mid + half}, colorOf(kTrack), half);
        list.AddRectFilled({x0, mid - half}, {x0 + (x1 - x0) * t, mid + half}, colorOf(kFill), half);
        list.AddCircleFilled({x0 + (x1 - x0) * t, mid}, half * 1.5f, colorOf(kKnob));
    }
}

void InterfaceDrawer::drawOverlays(const OverlayState& overlays, ImDrawList& list, const Highlights& highlights) {
    // Cleared before anything is drawn, so an overlay that has closed leaves no clickable box
    // behind.
    hits_ = {};
    const float s = mapping_.scale;
    const float w = float(windowWidth_), h = float(windowHeight_);
    if (overlays.banner) {
        // 320x50 device points at the bottom centre, on the 1920x1080 canvas scaled as the rest.
        const float bw = 320 * 2 * s, bh = 50 * 2 * s, bx = (w - bw) * 0.5f, by = h - bh;
        list.AddRectFilled({bx, by}, {bx + bw, by + bh}, IM_COL32(250, 250, 250, 240));
        list.AddRect({bx, by}, {bx + bw, by + bh}, IM_COL32(40, 40, 40, 255));
        text(list, "Ad - sandbox banner", 30 * s, bx, by, bx + bw, by + bh, IM_COL32(30, 30, 30, 255), true);
    }
    if (overlays.ad.open) {
        list.AddRectFilled({0, 0}, {w, h}, IM_COL32(12, 14, 20, 250));
        // A texture of 0 skips the picture; the texts below are drawn regardless.
        if (const unsigned texture = picture(overlays.ad.picture)) {
            // The picture fills the screen's height at its own shape.
            const float aspect = pictureAspect_[overlays.ad.picture];
            const float ph = h * 0.7f, pw = ph * aspect, px = (w - pw) * 0.5f, py = h * 0.08f;
            list.AddImage(reinterpret_cast<ImTextureID>(std::uintptr_t(texture)), {px, py}, {px + pw, py + ph});
        }
        text(list, overlays.ad.title, 40 * s, 0, h * 0.8f, w, h * 0.87f, IM_COL32(255, 255, 255, 255), true);
        text(list, overlays.ad.network + " " + overlays.ad.kind, 28 * s, 0, h * 0.87f, w, h * 0.92f, IM_COL32(180, 180, 190, 255),
             true);
        // A negative progress means no bar at all, while 0 shows an empty one.
        if (overlays.ad.progress >= 0) {
            const float bx0 = w * 0.3f, bx1 = w * 0.7f, by = h * 0.94f;
            list.AddRectFilled({bx0, by}, {bx1, by + 14 * s}, IM_COL32(60, 60, 70, 255), 7 * s);
            list.AddRectFilled({bx0, by}, {bx0 + (bx1 - bx0) * std::clamp(overlays.ad.progress, 0.0f, 1.0f), by + 14 * s},
                               IM_COL32(80, 200, 90, 255), 7 * s);
        }
        if (overlays.ad.closable) {
            const float cx1 = w - 30 * s, cy0 = 30 * s, side = 70 * s;
            // Set only for a closable ad, so the flag means that the close box can be hit, not
            // merely that an ad is showing.
            hits_.adOpen = true;
            const float box[4] = {cx1 - side, cy0, cx1, cy0 + side};
            std::copy(box, box + 4, hits_.adClose);
            list.AddRectFilled({box[0], box[1]}, {box[2], box[3]}, IM_COL32(255, 255, 255, 40), 8 * s);
            text(list, "X", 44 * s, box[0], box[1], box[2], box[3], IM_COL32(255, 255, 255, 255), true);
        }
    }
    if (overlays.dialog.open) {
        list.AddRectFilled({0, 0}, {w, h}, IM_COL32(0, 0, 0, 140));
        // A panel of 1000 by 400 canvas units, centred: 460 units are left on each side and 340
        // above and below.
        const float x0 = mapping_.toWindowX(460), y0 = mapping_.toWindowY(340);
        const float x1 = mapping_.toWindowX(1460), y1 = mapping_.toWindowY(740);
        list.AddRectFilled({x0, y0}, {x1, y1}, IM_COL32(245, 245, 248, 255), 14 * s);
        text(list, overlays.dialog.title, 44 * s, x0, y0 + 20 * s, x1, y0 + 100 * s, IM_COL32(20, 20, 30, 255), true);
        // The message, word-wrapped inside the panel, each line centred.
        const float size = 32 * s, lineHeight = size * 1.25f;
        const std::vector<std::string> lines = wrap(overlays.dialog.message, size, x1 - x0 - 80 * s);
        float y = y0 + 170 * s - lineHeight * float(lines.size()) * 0.5f;
        for (const std::string& line : lines) {
            text(list, line, size, x0, y, x1, y + lineHeight, IM_COL32(50, 50, 60, 255), true);
            y += lineHeight;
        }
        hits_.dialogOpen = true;
        const float by0 = y1 - 130 * s, by1 = y1 - 40 * s;
        const float yes[4] = {mapping_.toWindowX(1000), by0, mapping_.toWindowX(1300), by1};
        // No lies left of Yes, and KeyNavigator's Left and Right keys rely on that order.
        const float no[4] = {mapping_.toWindowX(620), by0, mapping_.toWindowX(920), by1};
        std::copy(yes, yes + 4, hits_.yes);
        std::copy(no, no + 4, hits_.no);
        // Scaling by the inverse alpha brings 0.92 back to 1, so the panel does not show through
        // the button.
        list.AddRectFilled({yes[0], yes[1]}, {yes[2], yes[3]}, colorOf(kButton, 1 / kButton.a), 10 * s);
        list.AddRectFilled({no[0], no[1]}, {no[2], no[3]}, IM_COL32(150, 150, 160, 255), 10 * s);
        if (highlights.dialogFocusShown) {
            const float* f = highlights.dialogYesFocused ? yes : no;
            list.AddRect({f[0] - 6 * s, f[1] - 6 * s}, {f[2] + 6 * s, f[3] + 6 * s}, IM_COL32(255, 200, 40, 255), 14 * s, 0,
                         5 * s);
        }
        text(list, overlays.dialog.yes, 34 * s, yes[0], yes[1], yes[2], yes[3], IM_COL32(255, 255, 255, 255), true);
        text(list, overlays.dialog.no, 34 * s, no[0], no[1], no[2], no[3], IM_COL32(255, 255, 255, 255), true);
    }
    // Drawn last, so a toast stays readable over an open ad or dialog.
    if (!overlays.toast.text.empty() && overlays.toast.opacity > 0) {
        const float size = 34 * s;
        const ImVec2 extent = font_->CalcTextSizeA(size, 1e9f, 0, overlays.toast.text.c_str());
        const float cx = w * 0.5f, y1 = h - 90 * s;
        const float pad = 24 * s;
        const float a = std::clamp(overlays.toast.opacity, 0.0f, 1.0f);
        // With the text raised by a quarter of pad, the box leaves three quarters of pad, 18
        // units, both above and below it.
        list.AddRectFilled({cx - extent.x * 0.5f - pad, y1 - extent.y - pad}, {cx + extent.x * 0.5f + pad, y1 + pad * 0.5f},
                           IM_COL32(30, 30, 34, int(230 * a)), 30 * s);
        list.AddText(font_, size, {cx - extent.x * 0.5f, y1 - extent.y - pad * 0.25f}, IM_COL32(255, 255, 255, int(255 * a)),
                     overlays.toast.text.c_str());
    }
}

void InterfaceDrawer::drawHighlights(const Highlights& highlights, ImDrawList& list) {
    auto box = [&](Widget* w, float grow) {
        const Rect r = shownRect(*w);
        return std::pair<ImVec2, ImVec2>{{mapping_.toWindowX(r.x) - grow, mapping_.toWindowY(r.y) - grow},
                                         {mapping_.toWindowX(r.x + r.width) + grow, mapping_.toWindowY(r.y + r.height) + grow}};
    };
    const float s = mapping_.scale, rounding = 6 * s;
    // Pressed wins over hovered, so a held widget is darkened and not lightened too; the focus
    // ring is separate and can join either.
    if (Widget* w = highlights.pressed) {
        const auto [a, b] = box(w, 0);
        list.AddRectFilled(a, b, IM_COL32(0, 0, 0, 90), rounding);
    } else if (Widget* w = highlights.hovered) {
        const auto [a, b] = box(w, 0);
        list.AddRectFilled(a, b, IM_COL32(255, 255, 255, 45), rounding);
        list.AddRect(a, b, IM_COL32(255, 255, 255, 160), rounding, 0, 2 * s);
    }
    if (Widget* w = highlights.focused) {
        const auto [a, b] = box(w, 6 * s);
        list.AddRect(a, b, IM_COL32(255, 200, 40, 255), rounding + 6 * s, 0, 5 * s);
    }
}

void InterfaceDrawer::draw(Runtime& runtime, const OverlayState& overlays, CanvasMapping mapping, ImDrawList& list,
                           const Highlights& highlights) {
    mapping_ = mapping;
    // Recovers the window size by taking the canvas as centred with equal bars. For a scale of 2/3
    // and offsetY 40, the height is 80 + 720 = 800; the 0.5 rounds off float error.
    windowWidth_ = int(mapping.offsetX * 2 + CanvasMapping::kWidth * mapping.scale + 0.5f);
    windowHeight_ = int(mapping.offsetY * 2 + CanvasMapping::kHeight * mapping.scale + 0.5f);
    drawn_.clear();
    runtime.forEachObject([&](SceneObject& object) {
        if (!object.activeInHierarchy()) return;
        for (const auto& c : object.components()) {
            auto* widget = dynamic_cast<Widget*>(c.get());
            if (!widget) continue;
            drawWidget(*widget, list);
            // Listed even when drawWidget() painted nothing, as for a button shown by its own
            // image, which must still take presses. Readers check the Ref for null, since the
            // widget may be gone by then.
            drawn_.push_back(widget->ref<Widget>());
        }
    });
    for (const ImmediateGui::Label& label : runtime.gui().labels()) {
        const Rect& r = label.rect;
        const float x0 = mapping_.toWindowX(r.x), y0 = mapping_.toWindowY(r.y);
        const float x1 = mapping_.toWindowX(r.x + r.width), y1 = mapping_.toWindowY(r.y + r.height);
        const bool centred = label.anchor == TextAnchor::MiddleCenter;
        float x = x0;
        // UpperCenter centres only across, so x is worked out here and text() is told not to
        // centre; MiddleCenter leaves both axes to text(), and other anchors start at the top
        // left.
        if (label.anchor == TextAnchor::UpperCenter) {
            const ImVec2 extent = font_->CalcTextSizeA(label.fontSize * mapping_.scale, 1e9f, 0, label.text.c_str());
            x = (x0 + x1 - extent.x) * 0.5f;
        }
        text(list, label.text, label.fontSize * mapping_.scale, x, y0, x1, y1, colorOf(label.color), centred);
    }
    // Highlights come before the overlays, so an ad or a dialog's dimming covers them too.
    drawHighlights(highlights, list);
    drawOverlays(overlays, list, highlights);
}

}  // namespace th::desktop
