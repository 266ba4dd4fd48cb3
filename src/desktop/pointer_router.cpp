// Mouse presses into the engine's pointer, button presses, toggle flips and slider drags.
#include "desktop/pointer_router.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"
#include "engine/render.h"
#include "engine/scene_object.h"

namespace th::desktop {
namespace {

// Turns mouse and finger events in window pixels into pointer and contact calls on Input, and into
// button presses, toggle flips, slider values and scroll positions. One device at a time drives
// the primary path of down, move and up; other contacts go to Input under their own numbers and
// touch no widget. down records what was hit, move may turn the press into a scroll and drop the
// pressed widget, and up acts only if that widget is still the target. Hit tests walk the drawer's
// list backwards, so the last drawn widget wins.
bool inside(const float box[4], float x, float y) { return x >= box[0] && x < box[2] && y >= box[1] && y < box[3]; }

// Only a button can be switched off here; a toggle or a slider counts as interactive whatever its
// state.
bool interactive(Widget& w) {
    if (auto* b = dynamic_cast<Button*>(&w)) return b->interactable;
    return dynamic_cast<Toggle*>(&w) || dynamic_cast<Slider*>(&w);
}

// With several interactive widgets on one object, the first in component order is returned.
Widget* interactiveOn(SceneObject& object) {
    for (const auto& c : object.components())
        if (auto* w = dynamic_cast<Widget*>(c.get()); w && interactive(*w)) return w;
    return nullptr;
}

// The pointer's place across the shown rectangle picks the value: at x 150 on a slider from 100 to
// 300, t is 0.25, so a range of 0 to 10 gives 2.5. Past either end it stays at the limit, and a
// slider with no width gets minValue instead of a division by zero.
void slideTo(Slider& slider, float cx) {
    const Rect r = shownRect(slider);
    const float t = r.width > 0 ? std::clamp((cx - r.x) / r.width, 0.0f, 1.0f) : 0.0f;
    slider.setValue(slider.minValue + t * (slider.maxValue - slider.minValue));
}

constexpr float kDragStart = 20;   // canvas units the pointer moves before a press becomes a drag
constexpr float kWheelStep = 420;  // canvas units per wheel notch: one level button on the map

// The content must carry a ScrollContent, since it is used unchecked; callers pass objects that
// came from scrollAt, which picks only such ones.
void scrollTo(SceneObject& content, float x) {
    const auto* scroll = content.get<ScrollContent>();
    const Vec3 at = content.transform().localPosition();
    content.transform().setLocalPosition({std::clamp(x, scroll->minX, scroll->maxX), at.y, at.z});
}

}  // namespace

SceneObject* PointerRouter::scrollAt(const InterfaceDrawer& drawer, float cx, float cy) {
    const auto& drawn = drawer.drawn();
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        Widget* w = it->get();
        if (!w || !w->object().activeInHierarchy()) continue;
        const auto* scroll = w->object().get<ScrollContent>();
        // The content's own rectangle is its viewport: it does not move with the scroll.
        if (scroll && scroll->maxX > scroll->minX && w->rect.contains(cx, cy)) return &w->object();
    }
    return nullptr;
}

void PointerRouter::wheel(const InterfaceDrawer& drawer, CanvasMapping mapping, float x, float y, float notches) {
    SceneObject* content = scrollAt(drawer, mapping.toCanvasX(x), mapping.toCanvasY(y));
    // The step is relative and may be fractional: half a notch moves 210 units. scrollTo then
    // holds the result between minX and maxX.
    if (content) scrollTo(*content, content->transform().localPosition().x + notches * kWheelStep);
}

Widget* PointerRouter::target(const InterfaceDrawer& drawer, float cx, float cy) {
    const auto& drawn = drawer.drawn();
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        Widget* w = it->get();
        if (!w || !w->object().activeInHierarchy() || !shownRect(*w).contains(cx, cy)) continue;
        // Anything else, such as an image with zero alpha, lets the press through to what was
        // drawn before it.
        const bool blocks = interactive(*w) || (dynamic_cast<Image*>(w) && static_cast<Image*>(w)->color.a > 0);
        if (!blocks) continue;
        // The nearest object up the parent chain with an interactive widget decides. If the point
        // lies on a child that sticks out of that widget's rectangle, the press is swallowed
        // rather than offered to a higher parent.
        for (SceneObject* o = &w->object(); o; o = o->parent())
            if (Widget* found = interactiveOn(*o)) return shownRect(*found).contains(cx, cy) ? found : nullptr;
        return nullptr;  // a panel: the press stops here
    }
    return nullptr;
}

void PointerRouter::mouseDown(Input& input, const InterfaceDrawer& drawer, const OverlayState& overlays, CanvasMapping mapping,
                              float x, float y) {
    if (primaryFingerHeld_) {
        mouseContact_ = true;
        input.contactDown(kMouseContact, mapping.toCanvasX(x), mapping.toCanvasY(y));
        return;
    }
    down(input, drawer, overlays, mapping, x, y);
}

void PointerRouter::mouseUp(Input& input, const InterfaceDrawer& drawer, CanvasMapping mapping, float x, float y) {
    // Tested before the finger flag: the primary finger may have lifted since the mouse went down,
    // and the mouse's contact still has to end.
    if (mouseContact_) {
        mouseContact_ = false;
        input.contactUp(kMouseContact, mapping.toCanvasX(x), mapping.toCanvasY(y));
        return;
    }
    if (!primaryFingerHeld_) up(input, drawer, mapping, x, y);
}

void PointerRouter::mouseMove(Input& input, CanvasMapping mapping, float x, float y) {
    if (mouseContact_) input.contactMove(kMouseContact, mapping.toCanvasX(x), mapping.toCanvasY(y));
    else if (!primaryFingerHeld_) move(input, mapping, x, y);
}

void PointerRouter::fingerDown(Input& input, const InterfaceDrawer& drawer, const OverlayState& overlays, CanvasMapping mapping,
                               std::int64_t finger, float x, float y) {
    // Both checks are needed: a press taken by an overlay never reaches pointerDown, so only the
    // flag shows that this finger is already primary.
    if (!input.pointer().held && !primaryFingerHeld_) {
        primaryFinger_ = finger;
        primaryFingerHeld_ = true;
        down(input, drawer, overlays, mapping, x, y);
        return;
    }
    // A repeated down for a known finger is ignored; a second number would replace the first,
    // whose contact would then never be ended.
    if (fingers_.count(finger) || (primaryFingerHeld_ && finger == primaryFinger_)) return;
    const int pointer = nextFingerPointer_++;
    fingers_[finger] = pointer;
    input.contactDown(pointer, mapping.toCanvasX(x), mapping.toCanvasY(y));
}

void PointerRouter::fingerUp(Input& input, const InterfaceDrawer& drawer, CanvasMapping mapping, std::int64_t finger, float x,
                             float y) {
    if (primaryFingerHeld_ && finger == primaryFinger_) {
        primaryFingerHeld_ = false;
        up(input, drawer, mapping, x, y);
        return;
    }
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return;
    input.contactUp(it->second, mapping.toCanvasX(x), mapping.toCanvasY(y));
    fingers_.erase(it);
}

void PointerRouter::fingerMove(Input& input, CanvasMapping mapping, std::int64_t finger, float x, float y) {
    if (primaryFingerHeld_ && finger == primaryFinger_) {
        move(input, mapping, x, y);
        return;
    }
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) input.contactMove(it->second, mapping.toCanvasX(x), mapping.toCanvasY(y));
}

void PointerRouter::down(Input& input, const InterfaceDrawer& drawer, const OverlayState& overlays, CanvasMapping mapping,
                         float x, float y) {
    // Overlay boxes are compared in window pixels, before the mapping to the canvas. While an
    // overlay is open, a press outside its buttons is swallowed too.
    const OverlayHits& hits = drawer.overlayHits();
    if (hits.dialogOpen && overlays.dialog.open) {
        if (overlays.dialog.answer && (inside(hits.yes, x, y) || inside(hits.no, x, y))) overlays.dialog.answer(inside(hits.yes, x, y));
        return;
    }
    if (hits.adOpen && overlays.ad.open) {
        if (overlays.ad.close && inside(hits.adClose, x, y)) overlays.ad.close();
        return;
    }
    const float cx = mapping.toCanvasX(x), cy = mapping.toCanvasY(y);
    input.pointerDown(cx, cy);
    Widget* w = target(drawer, cx, cy);
    pressed_ = w ? w->ref<Widget>() : Ref<Widget>();
    dragging_ = false;
    if (auto* slider = dynamic_cast<Slider*>(w)) {
        dragging_ = true;
        slideTo(*slider, cx);
    }
    scrolling_ = false;
    // A press that grabbed a slider does not scroll the content around it as well.
    SceneObject* content = dragging_ ? nullptr : scrollAt(drawer, cx, cy);
    scroll_ = content ? content->ref() : ObjectRef();
    scrollPointerX_ = cx;
    scrollStartX_ = content ? content->transform().localPosition().x : 0;
}

void PointerRouter::move(Input& input, CanvasMapping mapping, float x, float y) {
    const float cx = mapping.toCanvasX(x), cy = mapping.toCanvasY(y);
    input.pointerMove(cx, cy);
    if (dragging_)
        if (auto* slider = dynamic_cast<Slider*>(pressed_.get())) slideTo(*slider, cx);
    SceneObject* content = scroll_.get();
    if (!content || !input.pointer().held) return;
    // A press at 300 still counts as a click at 319 and becomes a scroll at 320. Dropping the
    // pressed widget here is what stops up from clicking it.
    if (!scrolling_ && std::fabs(cx - scrollPointerX_) >= kDragStart) {
        scrolling_ = true;
        pressed_ = {};
    }
    // Measured from the press, not from the last move, so clamping at an end builds up no drift.
    if (scrolling_) scrollTo(*content, scrollStartX_ + (cx - scrollPointerX_));
}

void PointerRouter::up(Input& input, const InterfaceDrawer& drawer, CanvasMapping mapping, float x, float y) {
    const float cx = mapping.toCanvasX(x), cy = mapping.toCanvasY(y);
    // Read before pointerUp, which ends the hold.
    const bool wasHeld = input.pointer().held;
    input.pointerUp(cx, cy);
    Widget* pressed = pressed_.get();
    pressed_ = {};
    const bool wasDragging = dragging_;
    dragging_ = false;
    scroll_ = {};
    scrolling_ = false;
    // Releasing elsewhere cancels the click, and a slider already took its value while it was
    // dragged.
    if (!wasHeld || !pressed || wasDragging || target(drawer, cx, cy) != pressed) return;
    if (auto* button = dynamic_cast<Button*>(pressed)) button->press();
    else if (auto* toggle = dynamic_cast<Toggle*>(pressed)) toggle->setIsOn(!toggle->isOn());
}

}  // namespace th::desktop
