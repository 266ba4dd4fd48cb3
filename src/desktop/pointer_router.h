// The mouse and touch fingers as the engine's pointers: the primary pointer (down, held, up,
// position on the reference canvas) is the mouse, or the first finger down while the mouse is
// up; a click of it becomes the widget's own action: a button press when the pointer goes up on
// the button it went down on, a toggle flip, a slider dragged to the pointer. Further fingers,
// and the mouse pressed while a finger has the primary pointer, hold contacts of their own (the
// on-screen driving buttons take several at once). Overlays (a dialog, an ad) take the pointer first.
#pragma once

#include <cstdint>
#include <map>

#include "desktop/interface_drawer.h"

namespace th {
class Input;
}

namespace th::desktop {

class PointerRouter {
public:
    // The devices, in window pixels; a finger by SDL's finger id.
    void mouseDown(Input& input, const InterfaceDrawer& drawer, const OverlayState& overlays, CanvasMapping mapping, float x, float y);
    void mouseUp(Input& input, const InterfaceDrawer& drawer, CanvasMapping mapping, float x, float y);
    void mouseMove(Input& input, CanvasMapping mapping, float x, float y);
    void fingerDown(Input& input, const InterfaceDrawer& drawer, const OverlayState& overlays, CanvasMapping mapping,
                    std::int64_t finger, float x, float y);
    void fingerUp(Input& input, const InterfaceDrawer& drawer, CanvasMapping mapping, std::int64_t finger, float x, float y);
    void fingerMove(Input& input, CanvasMapping mapping, std::int64_t finger, float x, float y);

    // The primary pointer itself, in window pixels.
    void down(Input& input, const InterfaceDrawer& drawer, const OverlayState& overlays, CanvasMapping mapping, float x, float y);
    void move(Input& input, CanvasMapping mapping, float x, float y);
    void up(Input& input, const InterfaceDrawer& drawer, CanvasMapping mapping, float x, float y);
    // The mouse wheel over scrolled content moves it by one step per notch (positive: back).
    void wheel(const InterfaceDrawer& drawer, CanvasMapping mapping, float x, float y, float notches);

    // The widget that takes a press at a canvas point: the top-most drawn one there, or the
    // button, toggle or slider it belongs to (a lock icon on a level button presses the button).
    static Widget* target(const InterfaceDrawer& drawer, float cx, float cy);
    // The widget the pointer holds down now (drawn as pressed), or nullptr.
    Widget* pressed() const { return pressed_.get(); }

private:

    // Scrolled content (ScrollContent) whose viewport contains a canvas point, or nullptr.
    static SceneObject* scrollAt(const InterfaceDrawer& drawer, float cx, float cy);

    std::map<std::int64_t, int> fingers_;  // finger -> the engine's pointer number of its contact
    int nextFingerPointer_ = 1;
    std::int64_t primaryFinger_ = 0;
    bool primaryFingerHeld_ = false;
    static constexpr int kMouseContact = 1000;
    bool mouseContact_ = false;  // the mouse holds a contact of its own

    Ref<Widget> pressed_;
    bool dragging_ = false;
    // A press on scrolled content becomes a drag once the pointer has moved far enough; the
    // press on a button under it is then dropped, as on a touch screen.
    ObjectRef scroll_;
    float scrollPointerX_ = 0, scrollStartX_ = 0;
    bool scrolling_ = false;
};

}  // namespace th::desktop
