// Focus moves between the reachable widgets, Enter presses, Escape cancels.
#include "desktop/key_navigator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "desktop/canvas_mapping.h"
#include "desktop/pointer_router.h"
#include "engine/render.h"
#include "engine/scene_object.h"

namespace th::desktop {
namespace {

struct Point {
    float x, y;
};

Point middle(const Widget& w) {
    const Rect r = shownRect(w);
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

bool keyWidget(Widget& w) {
    if (!w.navigable) return false;
    if (auto* b = dynamic_cast<Button*>(&w)) return b->interactable;
    return dynamic_cast<Toggle*>(&w) || dynamic_cast<Slider*>(&w);
}

// The scrolled content a widget sits in, or nullptr.
SceneObject* scrolledBy(const Widget& w) {
    for (SceneObject* o = &w.object(); o; o = o->parent())
        if (const auto* scroll = o->get<ScrollContent>(); scroll && scroll->maxX > scroll->minX) return o;
    return nullptr;
}

// Nothing drawn over its middle takes the press instead. A widget in scrolled content counts
// while scrolled out of view sideways: the focus scrolls it in.
bool onTop(const InterfaceDrawer& drawer, Widget& w) {
    const Point m = middle(w);
    if (m.y < 0 || m.y >= CanvasMapping::kHeight) return false;
    if ((m.x < 0 || m.x >= CanvasMapping::kWidth) && !scrolledBy(w)) return false;
    return PointerRouter::target(drawer, m.x, m.y) == &w;
}

// Moves scrolled content so that a focused widget in it shows whole, with a margin.
void scrollIntoView(Widget& w) {
    SceneObject* content = scrolledBy(w);
    if (!content) return;
    constexpr float kMargin = 120;
    const Rect r = shownRect(w);
    float shift = 0;
    if (r.x < kMargin) shift = kMargin - r.x;
    else if (r.x + r.width > CanvasMapping::kWidth - kMargin) shift = CanvasMapping::kWidth - kMargin - (r.x + r.width);
    if (shift == 0) return;
    const auto* scroll = content->get<ScrollContent>();
    const Vec3 at = content->transform().localPosition();
    content->transform().setLocalPosition({std::clamp(at.x + shift, scroll->minX, scroll->maxX), at.y, at.z});
}

void activate(Widget& w) {
    if (auto* button = dynamic_cast<Button*>(&w)) button->press();
    else if (auto* toggle = dynamic_cast<Toggle*>(&w)) toggle->setIsOn(!toggle->isOn());
}

// The nearest widget from `from` in a direction: ahead of it, with sideways distance weighing
// double, so a row or a column is followed before a jump across.
Widget* nearest(const std::vector<Widget*>& candidates, const Widget& from, float dx, float dy) {
    const Point a = middle(from);
    Widget* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Widget* w : candidates) {
        if (w == &from) continue;
        const Point b = middle(*w);
        const float ahead = (b.x - a.x) * dx + (b.y - a.y) * dy;
        const float aside = std::fabs((b.x - a.x) * dy - (b.y - a.y) * dx);
        if (ahead <= 1.0f) continue;
        const float score = ahead + 2.0f * aside;
        if (score < bestScore) {
            bestScore = score;
            best = w;
        }
    }
    return best;
}

// Where the focus starts on a screen: the first widget in view, in drawing order.
Widget* firstInView(const std::vector<Widget*>& reachable) {
    for (Widget* w : reachable) {
        const Point m = middle(*w);
        if (m.x >= 0 && m.x < CanvasMapping::kWidth) return w;
    }
    return reachable.front();
}

}  // namespace

namespace {

// The panel a widget belongs to, as the drawing position of the outermost enclosing object with a
// visible background (-1: none, the screen itself; the rows of a card belong to the card). Keys
// stay inside the top-most panel: an open settings card keeps the focus off the map beside it.
int panelLayer(const Widget& w, const std::map<const Component*, int>& order) {
    int layer = -1;
    for (const SceneObject* o = w.object().parent(); o; o = o->parent()) {
        const Image* background = o->get<Image>();
        if (!background || background->color.a <= 0) continue;
        if (auto it = order.find(background); it != order.end()) layer = it->second;
    }
    return layer;
}

// The widgets of the top-most panel among these.
std::vector<Widget*> onTopLayer(const InterfaceDrawer& drawer, const std::vector<Widget*>& widgets) {
    std::map<const Component*, int> order;
    int index = 0;
    for (const Ref<Widget>& ref : drawer.drawn())
        if (const Widget* w = ref.get()) order[w] = index++;
    int top = -2;
    std::vector<int> layers;
    for (Widget* w : widgets) {
        layers.push_back(panelLayer(*w, order));
        top = std::max(top, layers.back());
    }
    std::vector<Widget*> out;
    for (std::size_t i = 0; i < widgets.size(); ++i)
        if (layers[i] == top) out.push_back(widgets[i]);
    return out;
}

// The cancel button of the top-most panel that has one (the last drawn among equals).
Button* cancelButton(const InterfaceDrawer& drawer) {
    std::vector<Widget*> cancels;
    for (const Ref<Widget>& ref : drawer.drawn()) {
        auto* button = dynamic_cast<Button*>(ref.get());
        if (button && button->cancel && button->interactable && button->object().activeInHierarchy() &&
            onTop(drawer, *button))
            cancels.push_back(button);
    }
    const std::vector<Widget*> top = onTopLayer(drawer, cancels);
    return top.empty() ? nullptr : static_cast<Button*>(top.back());
}

}  // namespace

std::vector<Widget*> reachableWidgets(const InterfaceDrawer& drawer) {
    std::vector<Widget*> out;
    for (const Ref<Widget>& ref : drawer.drawn()) {
        Widget* w = ref.get();
        if (w && w->object().activeInHierarchy() && keyWidget(*w) && onTop(drawer, *w)) out.push_back(w);
    }
    return onTopLayer(drawer, out);
}

bool KeyNavigator::navigating(const InterfaceDrawer& drawer) const { return !reachableWidgets(drawer).empty(); }

Widget* KeyNavigator::focused(const InterfaceDrawer& drawer) const {
    Widget* w = focus_.get();
    if (!w) return nullptr;
    const auto reachable = reachableWidgets(drawer);
    return std::find(reachable.begin(), reachable.end(), w) != reachable.end() ? w : nullptr;
}

bool KeyNavigator::press(NavKey key, const InterfaceDrawer& drawer, const OverlayState& overlays) {
    if (overlays.dialog.open) {
        if (!dialogSeen_) dialogYes_ = false;
        dialogSeen_ = true;
        switch (key) {
            case NavKey::Left: dialogYes_ = false; break;  // No is on the left
            case NavKey::Right: dialogYes_ = true; break;
            case NavKey::Confirm:
            case NavKey::Cancel:
                if (overlays.dialog.answer) overlays.dialog.answer(key == NavKey::Confirm && dialogYes_);
                dialogSeen_ = false;
                break;
            default: break;
        }
        return true;
    }
    dialogSeen_ = false;
    if (overlays.ad.open) {
        if (key == NavKey::Cancel && overlays.ad.closable && overlays.ad.close) overlays.ad.close();
        return key == NavKey::Cancel || key == NavKey::Confirm;
    }
    if (key == NavKey::Cancel) {
        Button* cancel = cancelButton(drawer);
        if (cancel) cancel->press();
        return cancel != nullptr;
    }
    const std::vector<Widget*> reachable = reachableWidgets(drawer);
    if (reachable.empty()) return false;
    Widget* current = focused(drawer);
    if (key == NavKey::Confirm) {
        // The first Enter on a screen shows where the focus is; the next one presses.
        if (!current) focus_ = firstInView(reachable)->ref<Widget>();
        else activate(*current);
        return true;
    }
    if (!current) {
        focus_ = firstInView(reachable)->ref<Widget>();
        return false;
    }
    if (auto* slider = dynamic_cast<Slider*>(current); slider && (key == NavKey::Left || key == NavKey::Right)) {
        const float step = (slider->maxValue - slider->minValue) / 20.0f;
        slider->setValue(slider->value() + (key == NavKey::Right ? step : -step));
        return false;
    }
    const float dx = key == NavKey::Left ? -1.0f : key == NavKey::Right ? 1.0f : 0.0f;
    const float dy = key == NavKey::Up ? -1.0f : key == NavKey::Down ? 1.0f : 0.0f;
    if (Widget* next = nearest(reachable, *current, dx, dy)) {
        focus_ = next->ref<Widget>();
        scrollIntoView(*next);
    }
    return false;
}

}  // namespace th::desktop
