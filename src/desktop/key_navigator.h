// Keys in every screen: the arrow keys (a controller's D-pad) move a visible focus between the
// buttons, toggles and sliders on top, Enter (A) presses the focused one, and Escape (Start, Back)
// presses the cancel button of the panel on top: its Back, Close or No, the level's pause button.
// An open dialog takes the keys first (Escape answers No), then a full-screen ad (Escape closes it
// when it can be closed). Only buttons a press at their middle would reach count, so a panel on
// top keeps the focus off what lies under it.
#pragma once

#include "desktop/interface_drawer.h"

namespace th::desktop {

enum class NavKey { Up, Down, Left, Right, Confirm, Cancel };

class KeyNavigator {
public:
    // A navigation key went down. True when the interface took it, so the game must not get it
    // (the arrow keys still reach the game: while only driving controls are up, they steer).
    bool press(NavKey key, const InterfaceDrawer& drawer, const OverlayState& overlays);
    // Whether buttons the keys can move between are on screen now (a menu or a panel).
    bool navigating(const InterfaceDrawer& drawer) const;

    // The focused widget when it can still be reached, else nullptr.
    Widget* focused(const InterfaceDrawer& drawer) const;
    // The focused answer of an open dialog: true for yes, false for no (the default).
    bool dialogYesFocused() const { return dialogYes_; }
    // The keys were used while the dialog is open: its focus is drawn.
    bool dialogFocusShown() const { return dialogSeen_; }
    // No dialog is open this frame: the next one starts with its default focus, not yet drawn.
    void noDialog() { dialogSeen_ = false; }

private:
    Ref<Widget> focus_;
    bool dialogYes_ = false;  // No first: a confirmation never goes ahead on a stray Enter
    bool dialogSeen_ = false;  // a dialog was open at the last key: its focus is kept
};

// The widgets the keys reach, in drawing order: active, interactable, navigable, with their middle
// inside the canvas and not under a panel.
std::vector<Widget*> reachableWidgets(const InterfaceDrawer& drawer);

}  // namespace th::desktop
