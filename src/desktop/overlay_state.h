// Platform overlays the window draws above the game's interface: a toast, an open yes/no
// dialog and a full-screen ad. The services that own them fill this in each frame; the window
// draws it and routes the dialog's and the ad's clicks back through the callbacks.
#pragma once

#include <functional>
#include <string>

namespace th::desktop {

struct OverlayState {
    struct Toast {
        std::string text;  // empty: no toast
        float opacity = 1;
    } toast;
    struct Dialog {
        bool open = false;
        std::string title, message, yes = "Yes", no = "No";
        std::function<void(bool yes)> answer;  // called once with the player's choice
    } dialog;
    struct Ad {
        bool open = false;
        std::string network, kind;  // e.g. "googleads", "interstitial"
        std::string title;
        std::string picture;  // a PNG file, drawn across the screen; empty: none
        float progress = -1;  // 0..1 of a video's countdown; below 0: not a video
        bool closable = true;
        std::function<void()> close;
    } ad;
    bool banner = false;  // a 320x50 banner at the bottom centre
};

// Where the window asks for the frame's overlays; absent means none.
using OverlaySource = std::function<void(OverlayState&)>;

}  // namespace th::desktop
