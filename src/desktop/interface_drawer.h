// Draws the engine's interface with Dear ImGui's draw lists: every active widget (images with
// fill and colour, texts, buttons, toggles, sliders) at its layout rectangle, the immediate-mode
// labels, then the platform overlays. Remembers what it drew so pointer presses find their widget.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/canvas_mapping.h"
#include "desktop/overlay_state.h"
#include "engine/handle.h"
#include "engine/widgets.h"

struct ImFont;
struct ImDrawList;

namespace th {
class Runtime;
}

namespace th::desktop {

// The overlay's clickable parts, in window pixels.
struct OverlayHits {
    bool dialogOpen = false;
    float yes[4] = {}, no[4] = {};  // x0, y0, x1, y1
    bool adOpen = false;
    float adClose[4] = {};
};

// A widget's rectangle where it shows: its layout rectangle moved by the scroll of every
// ScrollContent it sits in (canvas y grows downwards, the transform's upwards).
Rect shownRect(const Widget& widget);

// The widgets to draw in a state of their own this frame: under the mouse, held down by the
// pointer, focused by the keys (and, in an open dialog, which answer has the keys' focus).
struct Highlights {
    Widget* hovered = nullptr;
    Widget* pressed = nullptr;
    Widget* focused = nullptr;
    bool dialogYesFocused = true;
    bool dialogFocusShown = false;
};

class InterfaceDrawer {
public:
    explicit InterfaceDrawer(ImFont* font) : font_(font) {}
    ~InterfaceDrawer();
    InterfaceDrawer(const InterfaceDrawer&) = delete;
    InterfaceDrawer& operator=(const InterfaceDrawer&) = delete;

    void draw(Runtime& runtime, const OverlayState& overlays, CanvasMapping mapping, ImDrawList& list,
              const Highlights& highlights = {});
    // Widgets in drawing order: the last one containing a point is on top.
    const std::vector<Ref<Widget>>& drawn() const { return drawn_; }
    const OverlayHits& overlayHits() const { return hits_; }

private:
    void drawWidget(Widget& widget, ImDrawList& list);
    void drawOverlays(const OverlayState& overlays, ImDrawList& list, const Highlights& highlights);
    // Hover, pressed and focus states over the widgets they belong to.
    void drawHighlights(const Highlights& highlights, ImDrawList& list);
    // Words of value in lines no wider than width at this size (a long word stands alone).
    std::vector<std::string> wrap(const std::string& value, float size, float width) const;
    void text(ImDrawList& list, const std::string& text, float size, float x0, float y0, float x1, float y1, unsigned color,
              bool centred);

    // A picture file as a texture, loaded on first use (0 when it cannot be read).
    unsigned picture(const std::string& path);

    ImFont* font_;
    std::map<std::string, unsigned> pictures_;
    std::map<std::string, float> pictureAspect_;
    CanvasMapping mapping_;
    int windowWidth_ = 0, windowHeight_ = 0;
    std::vector<Ref<Widget>> drawn_;
    OverlayHits hits_;
};

}  // namespace th::desktop
