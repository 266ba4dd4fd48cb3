// The window shell: SDL window and GL context, ImGui, events into the engine's input, the frame's drawing and captures.
#include "desktop/desktop_shell.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <stb_image_write.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "desktop/canvas_mapping.h"
#include "engine/log.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "platform/screen_capture.h"

namespace th::desktop {
namespace {

// Taken when the program is loaded: start-up time runs from here to the first drawn frame.
const auto kProcessStart = std::chrono::steady_clock::now();

// Tried in order by init(); the first file that loads is used.
constexpr const char* kFontPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

// The capture service the runtime is offered; it forwards to the shell while both live.
class ShellCapture : public ScreenCapture {
public:
    explicit ShellCapture(DesktopShell& shell) : shell_(shell) {}
    bool capture(const std::string& path, std::string* error) override { return shell_.capture(path, error); }

private:
    // Not owned: the service must not be called once the shell is gone.
    DesktopShell& shell_;
};

// A variable that is set but empty counts as unset.
bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

bool displayAvailable() { return envSet("DISPLAY") || envSet("WAYLAND_DISPLAY"); }

// A failed init() drops the half-built shell here, and the destructor releases whatever had been
// created by then.
std::unique_ptr<DesktopShell> DesktopShell::open(const WindowOptions& options, std::string* error) {
    std::unique_ptr<DesktopShell> shell(new DesktopShell());
    if (!shell->init(options, error)) return nullptr;
    return shell;
}

// Each step needs the one before it: SDL, window, GL context, ImGui, then the renderers, whose
// init needs a current context. The first failure returns false with its reason in error, and
// cleaning up is left to the destructor.
bool DesktopShell::init(const WindowOptions& options, std::string* error) {
    // The hint must be set before SDL_Init, which picks the video driver. A driver named in the
    // environment keeps its say.
    if (!displayAvailable() && !envSet("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        *error = std::string("SDL: ") + SDL_GetError();
        return false;
    }
    // Context attributes only affect windows and contexts created after them, so they come before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, flags);
    if (!window_) {
        *error = std::string("window: ") + SDL_GetError();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        *error = std::string("OpenGL 3.3 core context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // An interval of -1 asks for adaptive sync, where a late frame is swapped at once instead of
    // waiting for the next refresh. Drivers without it return an error, and plain sync is used.
    if (options.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    keepFrames_ = options.keepFrames;
    // The size in pixels, which can exceed the requested window size on a high-density screen.
    SDL_GL_GetDrawableSize(window_, &width_, &height_);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // With null names ImGui neither reads nor writes its settings and log files in the working
    // directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    for (const char* path : kFontPaths) {
        font_ = io.Fonts->AddFontFromFileTTF(path, 48.0f);
        if (font_) break;
    }
    if (!font_) {
        Log::warning("no DejaVu font found (fonts-dejavu); using ImGui's built-in font");
        font_ = io.Fonts->AddFontDefault();
    }
    ImGui_ImplSDL2_InitForOpenGL(window_, context_);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    // Set only once both backends are up, since the destructor shuts down both when it sees this
    // flag.
    imgui_ = true;

    scene_ = std::make_unique<SceneRenderer>();
    post_ = std::make_unique<PostProcess>();
    if (!scene_->init(error) || !post_->init(error)) return false;
    interface_ = std::make_unique<InterfaceDrawer>(font_);
    return true;
}

// Takes things down in reverse order of need. Everything that holds GL objects goes while the
// context still exists, then ImGui's backends, the context, the window and SDL itself. Each handle
// is tested because init() may have stopped at any step.
DesktopShell::~DesktopShell() {
    audio_.reset();
    scene_.reset();
    post_.reset();
    interface_.reset();
    if (frameFbo_) glDeleteFramebuffers(1, &frameFbo_);
    if (frameTexture_) glDeleteTextures(1, &frameTexture_);
    if (frameDepth_) glDeleteRenderbuffers(1, &frameDepth_);
    if (imgui_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

void DesktopShell::attach(Runtime& runtime) {
    // Sound opens with the first runtime, so its warning (no device) is in that run's log.
    if (!audio_) audio_ = std::make_unique<AudioPlayer>();
    // Both the service and the hooks below refer to this shell, so it must outlive their use by
    // the runtime.
    runtime.services().provide<ScreenCapture>(std::make_shared<ShellCapture>(*this));
    runtime.setRenderHook([this, &runtime] { render(runtime); });
    // Input first in every frame, however it was started (the game loop or a console script).
    runtime.addFrameStartHook([this, &runtime] { pumpEvents(runtime); });
    paused_ = false;
}

void DesktopShell::toggleFullscreen() {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Only the window mode is changed here; width_ and height_ follow from the size event or at
    // the next render().
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void DesktopShell::setPaused(Runtime& runtime, bool paused) {
    // Repeated focus events change nothing, so sound and runtime see one call per real change.
    if (paused == paused_) return;
    paused_ = paused;
    // Input held when the focus goes is let go first, so it does not stay held through the pause.
    if (paused) devices_.releaseAll(runtime.input());
    audio_->setPaused(paused);
    runtime.setApplicationPaused(paused);
}

// Works on the interface and on the overlay state left by the last render(), which is what the
// player sees when pressing.
bool DesktopShell::navigate(NavKey key) { return keys_.press(key, *interface_, overlayState_); }

// Moves the quit dialogue along in two steps: first it applies an answer that has come in, then it
// looks at the game's request. A "stay" clears the request before the second step reads it, so the
// same request does not open the dialog again.
void DesktopShell::handleQuitRequest(Runtime& runtime) {
    if (quitAnswer_ == 1) closed_ = true;
    if (quitAnswer_ == 2) {
        runtime.app().quitRequested = false;
        Log::info("quit: the player stays");
    }
    quitAnswer_ = 0;
    // With no request pending, quitAsked_ drops, and render() stops adding the quit dialog from
    // the next frame.
    if (!runtime.app().quitRequested) {
        quitAsked_ = false;
        return;
    }
    if (!askBeforeQuit_) {
        closed_ = true;
    } else if (!quitAsked_) {
        quitAsked_ = true;
        Log::info("quit: asking the player");
    }
}

namespace {

// The interface's meaning of a key, when it has one.
bool navKeyOf(SDL_Keycode key, NavKey& out) {
    switch (key) {
        case SDLK_UP: out = NavKey::Up; return true;
        case SDLK_DOWN: out = NavKey::Down; return true;
        case SDLK_LEFT: out = NavKey::Left; return true;
        case SDLK_RIGHT: out = NavKey::Right; return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: out = NavKey::Confirm; return true;
        case SDLK_ESCAPE: out = NavKey::Cancel; return true;
        default: return false;
    }
}

}  // namespace

void DesktopShell::pumpEvents(Runtime& runtime) {
    // Settles a quit request raised since the last pump before new events are read.
    handleQuitRequest(runtime);
    SDL_Event event;
    const CanvasMapping mapping = CanvasMapping::fit(width_, height_);
    // Mouse positions come in window points; the drawable may be larger on high-density screens.
    int pointsWide = 1, pointsHigh = 1;
    SDL_GetWindowSize(window_, &pointsWide, &pointsHigh);
    // Pixels per window point: a window 1280 points wide with a 2560 pixel drawable gives 2, so a
    // click at x 100 lands at pixel 200. The lower bound of 1 prevents a division by zero.
    const float sx = float(width_) / float(std::max(pointsWide, 1)), sy = float(height_) / float(std::max(pointsHigh, 1));
    while (SDL_PollEvent(&event)) {
        // ImGui's backend is shown every event, but its reply is not used: the switch below
        // decides who gets the event.
        ImGui_ImplSDL2_ProcessEvent(&event);
        switch (event.type) {
            case SDL_QUIT: closed_ = true; break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) setPaused(runtime, true);
                else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) setPaused(runtime, false);
                else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SDL_GL_GetDrawableSize(window_, &width_, &height_);
                else if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
                break;
            // A touch screen's fingers come as finger events; SDL's mouse copies of them are skipped.
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
                    pointer_.mouseDown(runtime.input(), *interface_, overlayState_, mapping, float(event.button.x) * sx, float(event.button.y) * sy);
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
                    pointer_.mouseUp(runtime.input(), *interface_, mapping, float(event.button.x) * sx, float(event.button.y) * sy);
                break;
            case SDL_MOUSEWHEEL:
                if (event.wheel.y != 0) {
                    // A flipped wheel reports its steps with the opposite sign, so a y of 1
                    // becomes -1 and both kinds of wheel scroll alike.
                    const float notches = float(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y);
                    // The wheel is aimed at the position of the last mouse motion.
                    pointer_.wheel(*interface_, mapping, mouseX_, mouseY_, notches);
                }
                break;
            case SDL_MOUSEMOTION:
                // Leaving here also keeps mouseX_ and mouseY_ at the real mouse's last place,
                // which the wheel and the hover highlight use.
                if (event.motion.which == SDL_TOUCH_MOUSEID) break;
                mouseX_ = float(event.motion.x) * sx;
                mouseY_ = float(event.motion.y) * sy;
                pointer_.mouseMove(runtime.input(), mapping, mouseX_, mouseY_);
                break;
            case SDL_FINGERDOWN:
                // Finger positions run from 0 to 1 across the window, so they are multiplied by
                // the drawable size directly and need no points-to-pixels factor: 0.5 on a 1280
                // pixel width is 640.
                pointer_.fingerDown(runtime.input(), *interface_, overlayState_, mapping, event.tfinger.fingerId,
                                    event.tfinger.x * float(width_), event.tfinger.y * float(height_));
                break;
            case SDL_FINGERUP:
                pointer_.fingerUp(runtime.input(), *interface_, mapping, event.tfinger.fingerId, event.tfinger.x * float(width_),
                                  event.tfinger.y * float(height_));
                break;
            case SDL_FINGERMOTION:
                pointer_.fingerMove(runtime.input(), mapping, event.tfinger.fingerId, event.tfinger.x * float(width_),
                                    event.tfinger.y * float(height_));
                break;
            case SDL_KEYDOWN: {
                if (event.key.keysym.sym == SDLK_F11 && !event.key.repeat) {
                    toggleFullscreen();
                    break;
                }
                // Held arrows repeat the focus move; Enter and Escape act once per press.
                NavKey key;
                const bool once = event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER ||
                                  event.key.keysym.sym == SDLK_ESCAPE;
                // The order of the tests matters: navigate() acts on the interface, so it runs
                // only for a mapped key that is not a blocked repeat. A key it does not take goes
                // on to the game's input.
                if (navKeyOf(event.key.keysym.sym, key) && !(once && event.key.repeat) && navigate(key)) break;
                devices_.handle(event, runtime.input());
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN: {
                // The D-pad and A move and press in menus and panels; Start and Back pause, resume
                // and go back; B goes back in a panel. Left to the game otherwise (A brakes, B
                // reverses while driving).
                bool taken = false;
                switch (event.cbutton.button) {
                    case SDL_CONTROLLER_BUTTON_DPAD_UP: taken = navigate(NavKey::Up); break;
                    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: taken = navigate(NavKey::Down); break;
                    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: taken = navigate(NavKey::Left); break;
                    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: taken = navigate(NavKey::Right); break;
                    case SDL_CONTROLLER_BUTTON_A:
                        // The condition covers both tests: with a menu navigating or a dialog open
                        // the button goes to the interface, otherwise taken stays false and the
                        // game gets it.
                        taken = keys_.navigating(*interface_) || overlayState_.dialog.open ? navigate(NavKey::Confirm) : false;
                        break;
                    case SDL_CONTROLLER_BUTTON_B:
                        taken = keys_.navigating(*interface_) || overlayState_.dialog.open ? navigate(NavKey::Cancel) : false;
                        break;
                    case SDL_CONTROLLER_BUTTON_START:
                    // Unlike A and B, these are offered to the interface whether or not a menu is
                    // navigating.
                    case SDL_CONTROLLER_BUTTON_BACK: taken = navigate(NavKey::Cancel); break;
                    default: break;
                }
                // A press the interface took is withheld from the game, so one press does not act
                // in both.
                if (!taken) devices_.handle(event, runtime.input());
                break;
            }
            default:
                devices_.handle(event, runtime.input());
                break;
        }
    }
    // Runs once per pump, after the queue is empty, so it sees the effect of all of this frame's
    // events.
    devices_.updateAxes(runtime.input());
    // A second pass, so that a quit request or a dialog answer produced by the events above takes
    // effect in this pump instead of a frame later.
    handleQuitRequest(runtime);
}

// Keeps the off-screen frame at the drawable's size. The framebuffer object is made once; its
// colour texture and depth buffer are replaced whenever the size differs. On a rebuild frameFbo_
// stays bound.
void DesktopShell::ensureFrameTarget() {
    if (frameFbo_ && frameWidth_ == width_ && frameHeight_ == height_) return;
    if (!frameFbo_) glGenFramebuffers(1, &frameFbo_);
    if (frameTexture_) glDeleteTextures(1, &frameTexture_);
    if (frameDepth_) glDeleteRenderbuffers(1, &frameDepth_);
    glGenTextures(1, &frameTexture_);
    glBindTexture(GL_TEXTURE_2D, frameTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frameTexture_, 0);
    glGenRenderbuffers(1, &frameDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, frameDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, frameDepth_);
    // Records the size the target really has, which capture() reads with, since width_ and height_
    // can change before the next frame.
    frameWidth_ = width_;
    frameHeight_ = height_;
}

// Draws in layers: the scene, its post-processing, then the interface with overlays on top, all
// into one frame target that is finally shown. The overlay state built here is also what the next
// event pump tests input against.
void DesktopShell::render(Runtime& runtime) {
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    // Without a drawable area there is nothing to draw, and the aspect ratio below would divide by
    // zero.
    if (width_ <= 0 || height_ <= 0) return;
    if (keepFrames_) ensureFrameTarget();
    // Framebuffer 0 is the window itself.
    const GLuint frame = keepFrames_ ? frameFbo_ : 0;
    // Read again each frame, so a changed preference shows without a restart.
    const RenderSettings settings = readRenderSettings(runtime.prefs(), width_, height_);
    const int renderHeight = settings.renderHeight;
    // Keeps the window's aspect ratio at the chosen height, rounded to the nearest pixel: a
    // 1366x768 window rendered at height 720 gives 1280.6, so 1281. It is at least 1 for very
    // narrow windows.
    const int renderWidth = std::max(1, int(float(renderHeight) * float(width_) / float(height_) + 0.5f));
    const bool bloom = SceneRenderer::effectsOf(runtime).bloom;
    // With nothing to do after the scene (no bloom, no edge smoothing, no scaling), it is drawn
    // straight into the frame: a full-screen copy less.
    const bool direct = !bloom && !settings.quality.smoothEdges && settings.quality.msaaSamples == 0 &&
                        renderWidth == width_ && renderHeight == height_;
    const GLuint sceneTarget = direct ? frame
                                      : post_->sceneTarget(renderWidth, renderHeight, settings.quality.msaaSamples,
                                                           bloom, settings.quality.smoothEdges);
    scene_->draw(runtime, settings, sceneTarget, renderWidth, renderHeight, !bloom);
    if (!direct) post_->finish(frame, width_, height_);

    // Overlays are rebuilt from nothing each frame, so one that its source no longer reports
    // disappears by itself.
    overlayState_ = {};
    if (overlays_) overlays_(overlayState_);
    // A dialog from the overlay source has precedence; the quit question waits until that one is
    // gone.
    if (quitAsked_ && !overlayState_.dialog.open) {
        overlayState_.dialog.open = true;
        overlayState_.dialog.title = "Quit";
        overlayState_.dialog.message = "Quit the game?";
        overlayState_.dialog.yes = "Quit";
        overlayState_.dialog.no = "Cancel";
        // The answer is only noted here; handleQuitRequest() acts on it during an event pump.
        overlayState_.dialog.answer = [this](bool yes) { quitAnswer_ = yes ? 1 : 2; };
    }
    if (!overlayState_.dialog.open) keys_.noDialog();
    Highlights highlights;
    highlights.focused = keys_.focused(*interface_);
    highlights.pressed = pointer_.pressed();
    const bool overlayOpen = overlayState_.dialog.open || overlayState_.ad.open;
    // Hover is shown only for an idle pointer: not under an overlay, nor during a press or drag.
    if (!overlayOpen && !highlights.pressed && !runtime.input().pointer().held) {
        const CanvasMapping m = CanvasMapping::fit(width_, height_);
        highlights.hovered = PointerRouter::target(*interface_, m.toCanvasX(mouseX_), m.toCanvasY(mouseY_));
    }
    // An open overlay covers the interface, so no widget beneath it may look focused or pressed.
    if (overlayOpen) highlights.focused = highlights.pressed = nullptr;
    highlights.dialogYesFocused = keys_.dialogYesFocused();
    highlights.dialogFocusShown = keys_.dialogFocusShown();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    // Must sit between NewFrame and Render, because the draw list it fills belongs to the current
    // ImGui frame.
    interface_->draw(runtime, overlayState_, CanvasMapping::fit(width_, height_), *ImGui::GetForegroundDrawList(), highlights);
    ImGui::Render();
    // The scene and post passes may leave another target and viewport bound, so both are set again
    // before the interface is drawn at full window size.
    glBindFramebuffer(GL_FRAMEBUFFER, frame);
    glViewport(0, 0, width_, height_);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

    if (keepFrames_) {
        // Copies the finished frame to the window and leaves the original in frameFbo_, because
        // the window's back buffer is undefined after the swap.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    SDL_GL_SwapWindow(window_);
    // Sound follows the scene state that was just drawn.
    audio_->update(runtime);
    if (!drawn_) {
        drawn_ = true;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProcessStart).count();
        Log::info("first frame drawn " + std::to_string(int(ms)) + " ms after start");
    }
}

// Reads back the kept frame and writes it out; false with a reason in error when frames are not
// kept, none has been drawn or the file cannot be written.
bool DesktopShell::capture(const std::string& path, std::string* error) {
    if (!keepFrames_) {
        *error = "this window does not keep its frames for captures";
        return false;
    }
    if (!drawn_ || !frameFbo_) {
        *error = "nothing drawn yet";
        return false;
    }
    std::vector<unsigned char> pixels(std::size_t(frameWidth_) * std::size_t(frameHeight_) * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo_);
    // Rows are packed without padding. At the default alignment of 4, a row of 1366 RGB pixels
    // would take 4100 bytes instead of 4098, overrunning the vector and skewing the picture.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, frameWidth_, frameHeight_, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // OpenGL returns the bottom row first while PNG starts at the top. The flag is global to
    // stb_image_write and stays set for later writes.
    stbi_flip_vertically_on_write(1);
    if (!stbi_write_png(path.c_str(), frameWidth_, frameHeight_, 3, pixels.data(), frameWidth_ * 3)) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace th::desktop
