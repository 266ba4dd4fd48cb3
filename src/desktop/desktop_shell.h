// The window shell: an SDL2 window with an OpenGL 3.3 core context, Dear ImGui for the
// interface, OpenAL for sound, and the devices. It draws whatever scene the runtime has
// loaded, once per runtime frame (from the runtime's rendering moment), and feeds window
// events into the runtime's input. It knows no behaviour of the game.
//
// Index: DesktopShell::open (window, context, ImGui, font), attach (render hook, capture
// service), pumpEvents (pointer, keys, controllers, focus, resize, F11), render (scene,
// post-process, interface, overlays, sound), capture (PNG of the last frame).
#pragma once

#include <SDL.h>
#include <epoxy/gl.h>

#include <memory>
#include <string>

#include "desktop/audio_player.h"
#include "desktop/device_input.h"
#include "desktop/interface_drawer.h"
#include "desktop/key_navigator.h"
#include "desktop/overlay_state.h"
#include "desktop/pointer_router.h"
#include "desktop/post_process.h"
#include "desktop/scene_renderer.h"

struct ImFont;

namespace th {
class Runtime;
}

namespace th::desktop {

struct WindowOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool vsync = true;
    std::string title = "Trailhaul";
    // Each frame is drawn off screen and copied to the window, so that a capture can read it
    // after the swap: for scripts and screenshots. A player's frames go straight to the window
    // (a software rasteriser pays a full-screen pass for the copy).
    bool keepFrames = false;
};

// A display SDL can open a window on: $DISPLAY or $WAYLAND_DISPLAY is set.
bool displayAvailable();

class DesktopShell {
public:
    // Opens the window; nullptr with the reason in error. With no display it draws off screen
    // (EGL), which is enough for screenshots.
    static std::unique_ptr<DesktopShell> open(const WindowOptions& options, std::string* error);
    ~DesktopShell();
    DesktopShell(const DesktopShell&) = delete;
    DesktopShell& operator=(const DesktopShell&) = delete;

    // Draws this runtime's frames from now on and offers it the screen capture service. Call
    // again for a new runtime (a restart).
    void attach(Runtime& runtime);
    // Handles the window's pending events (a frame-start hook of the runtime calls it).
    void pumpEvents(Runtime& runtime);
    // The player closed the window (or the game asked to quit).
    bool closed() const { return closed_; }
    // The frame's drawing; the render hook calls it.
    void render(Runtime& runtime);
    // Writes the last drawn frame as a PNG (the window must keep its frames).
    bool capture(const std::string& path, std::string* error);

    void setOverlaySource(OverlaySource source) { overlays_ = std::move(source); }
    // When set, the game's own quit (a Quit button) first asks the player in a dialog; closing
    // the window still quits at once.
    void setAskBeforeQuit(bool ask) { askBeforeQuit_ = ask; }
    void toggleFullscreen();
    const SceneRenderer& scene() const { return *scene_; }
    // The window's drawable size in pixels.
    int width() const { return width_; }
    int height() const { return height_; }

private:
    DesktopShell() = default;
    bool init(const WindowOptions& options, std::string* error);
    void ensureFrameTarget();
    void setPaused(Runtime& runtime, bool paused);
    // A key or controller button for the interface; true when it took it from the game.
    bool navigate(NavKey key);
    void handleQuitRequest(Runtime& runtime);

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool imgui_ = false;
    ImFont* font_ = nullptr;
    // GL objects: released before the context goes.
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<PostProcess> post_;
    std::unique_ptr<InterfaceDrawer> interface_;
    std::unique_ptr<AudioPlayer> audio_;
    PointerRouter pointer_;
    DeviceInput devices_;
    KeyNavigator keys_;
    bool askBeforeQuit_ = false;
    bool quitAsked_ = false;  // the quit dialog is open
    int quitAnswer_ = 0;      // the dialog's answer, applied at the next event pump: 1 quit, 2 stay

    OverlaySource overlays_;
    OverlayState overlayState_;
    bool keepFrames_ = false;  // see WindowOptions::keepFrames
    GLuint frameFbo_ = 0, frameTexture_ = 0;
    GLuint frameDepth_ = 0;  // so that a frame with no post-process is drawn straight into it
    int frameWidth_ = 0, frameHeight_ = 0;
    int width_ = 0, height_ = 0;
    bool paused_ = false;
    bool drawn_ = false;
    bool closed_ = false;
    float mouseX_ = 0, mouseY_ = 0;  // where the mouse was last seen, drawable pixels (for the wheel)
};

}  // namespace th::desktop
