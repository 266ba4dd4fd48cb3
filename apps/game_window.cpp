// The window game: flags, the shell, the console session that owns the runtime, the optional
// script, and the frame loop paced to the engine's target frame rate.
#include "game_window.h"

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "console/console_session.h"
#include "content/engagement/engagement_services.h"
#include "content/assets_folder.h"
#include "content/game_content.h"
#include "content/level/desktop_controls.h"
#include "desktop/desktop_shell.h"
#include "desktop/virtual_devices.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/store_path.h"
#include "platform/desktop_link_opener.h"
#include "platform/headless_platform.h"
#include "platform/operator_settings.h"

namespace th::game {
namespace {

constexpr int kStoreNotSaved = 3;

struct WindowGameOptions {
    desktop::WindowOptions window;
    std::string storePath;
    std::string settingsPath;  // --settings: read last, over the user's and $TRAILHAUL_SETTINGS
    std::string screenshotPath;  // written after `frames` frames, then the game ends
    int frames = 1;
    bool framesGiven = false;
    std::string scriptPath;
    bool verbose = false;
    bool help = false;
};

const char* kWindowUsage =
    "usage: trailhaul [--store PATH] [--settings PATH] [--script FILE] [--screenshot PATH [--frames N]] [--size WxH]\n"
    "                 [--fullscreen] [--no-vsync] [--verbose] [--headless ...]\n"
    "  --script FILE      run a console script first (replies on standard output); `screenshot PATH`\n"
    "                     in the script writes a picture then and there; `quit` ends the game\n"
    "  --screenshot PATH  render N frames (default 1) after the script, write a PNG and exit\n"
    "  --frames N         frames to render before the screenshot (1 to 100000)\n"
    "  --size WxH         window size (default 1280x720)\n"
    "  --fullscreen       start full screen (F11 toggles)\n"
    "  --no-vsync         do not wait for the display's refresh (frames are still paced)\n"
    "  --settings PATH    operator settings file, read over the user's and $TRAILHAUL_SETTINGS\n"
    "  --headless         play without a window (see --headless --help)\n";

std::optional<WindowGameOptions> parse(int argc, char** argv, std::string& error) {
    WindowGameOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc || !*argv[i + 1]) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--store") {
            if (!value(o.storePath)) return std::nullopt;
        } else if (arg == "--settings") {
            if (!value(o.settingsPath)) return std::nullopt;
        } else if (arg == "--screenshot") {
            if (!value(o.screenshotPath)) return std::nullopt;
        } else if (arg == "--script") {
            if (!value(o.scriptPath)) return std::nullopt;
        } else if (arg == "--frames") {
            if (!value(text)) return std::nullopt;
            char* end = nullptr;
            const long n = std::strtol(text.c_str(), &end, 10);
            if (!end || *end || n < 1 || n > 100000) {
                error = "--frames takes 1 to 100000, got " + text;
                return std::nullopt;
            }
            o.frames = int(n);
            o.framesGiven = true;
        } else if (arg == "--size") {
            if (!value(text)) return std::nullopt;
            int w = 0, h = 0;
            char x = 0, extra = 0;
            if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 64 || h < 64 || w > 8192 ||
                h > 8192) {
                error = "--size takes WIDTHxHEIGHT (64 to 8192), got " + text;
                return std::nullopt;
            }
            o.window.width = w;
            o.window.height = h;
        } else if (arg == "--fullscreen") {
            o.window.fullscreen = true;
        } else if (arg == "--no-vsync") {
            o.window.vsync = false;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else {
            error = "unknown argument " + arg;
            return std::nullopt;
        }
    }
    if (o.framesGiven && o.screenshotPath.empty()) {
        error = "--frames needs --screenshot";
        return std::nullopt;
    }
    // Only a script or --screenshot takes pictures of the window.
    o.window.keepFrames = !o.scriptPath.empty() || !o.screenshotPath.empty();
    return o;
}

// What the platform shows over the game now: the toast at the front of the queue (on the
// runtime's real frame clock, which runs on while game time stands still, so scripted pictures
// are repeatable), the oldest open dialog, the
// sandbox's ad on screen and its banner.
void fillOverlays(Runtime& runtime, HeadlessPlatform& platform, ToastOverlay& toasts, desktop::OverlayState& state) {
    if (auto text = toasts.onScreen(nanosToSeconds(runtime.clock().realNow()))) state.toast.text = *text;
    const auto open = platform.dialogs->open();
    if (!open.empty()) {
        const DialogQueue::Open& front = open.front();
        state.dialog.open = true;
        state.dialog.title = front.request.title;
        state.dialog.message = front.request.message;
        state.dialog.yes = front.request.yes;
        state.dialog.no = front.request.no;
        std::weak_ptr<DialogQueue> dialogs = platform.dialogs;
        state.dialog.answer = [dialogs, id = front.id](bool yes) {
            if (auto queue = dialogs.lock()) queue->answer(id, yes ? DialogAnswer::Yes : DialogAnswer::No);
        };
    }
    if (const auto& screen = platform.ads->screen()) {
        state.ad.open = true;
        state.ad.network = std::string(adNetworkName(screen->network));
        state.ad.kind = std::string(adKindName(screen->kind));
        state.ad.title = screen->ad.title;
        state.ad.picture = screen->ad.picture;
        if (screen->kind == AdKind::rewarded)
            state.ad.progress = float(1.0 - screen->secondsLeft / SandboxAdWorld::kVideoSeconds);
        std::weak_ptr<SandboxAdWorld> world = platform.ads;
        state.ad.close = [world] {
            if (auto ads = world.lock()) ads->close();
        };
    }
    state.banner = platform.ads->bannerShown();
}

// Runs the script's lines; false when it ended the game (`quit`) or cannot be read. Device lines
// (`pad ...`, `finger ...`) plug a virtual controller and touch the screen.
bool runScript(console::ConsoleSession& session, desktop::DesktopShell& shell, const std::string& path, int& status) {
    desktop::VirtualDevices devices;
    std::ifstream in(path);
    if (!in) {
        std::cerr << "trailhaul: cannot read script " << path << "\n";
        status = 2;
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        const std::string reply =
            devices.handles(line) ? devices.execute(line, shell.width(), shell.height()) : session.execute(line);
        if (!reply.empty()) std::cout << reply << std::endl;
        if (session.ended()) return false;
        if (shell.closed()) return true;
    }
    return true;
}

}  // namespace

std::optional<int> runWindowGame(int argc, char** argv) {
    std::string error;
    const auto options = parse(argc, argv, error);
    if (!options) {
        std::cerr << "trailhaul: " << error << "\n" << kWindowUsage;
        return 2;
    }
    if (options->help) {
        std::cout << kWindowUsage;
        return 0;
    }
    Log::setStderr(options->verbose);
    auto shell = desktop::DesktopShell::open(options->window, &error);
    if (!shell) {
        std::cerr << "trailhaul: no window (" << error << "); playing headless\n";
        return std::nullopt;
    }
    // The script and screenshots use the engine's fixed frame time, so `advance` means game
    // time and the same arguments draw the same picture; a player's frames follow the clock.
    const bool fixedFrames = !options->screenshotPath.empty();
    // The platform of the window: the sandbox ad networks, dialogs and links as headless, and
    // toasts queued for the overlay, links recorded and opened on the desktop. One for the
    // whole run, so its records outlive restarts.
    auto platform = std::make_shared<HeadlessPlatform>(content::gameAssetsDir() + "/ads");
    auto toasts = std::make_shared<ToastOverlay>();
    platform->toasts = toasts;
    // A bad settings file is an error line, which always reaches standard error.
    const auto settings = std::make_shared<OperatorSettings>(loadOperatorSettings(options->settingsPath));
    console::ConsoleSession session(resolveStorePath(options->storePath), [&](Runtime& rt) {
        // A player's game draws its reminders and scenery afresh; scripted runs and pictures
        // keep the engine's fixed seed, so they repeat.
        if (!fixedFrames && options->scriptPath.empty()) rt.random().seed(std::random_device{}());
        platform->install(rt);
        rt.services().provide<LinkOpener>(std::make_shared<RecordingForwardingLinkOpener>(
            platform->links, std::make_shared<DesktopLinkOpener>()));
        rt.services().provide<OperatorSettings>(settings);
        content::installGame(rt);
        // The window's levels start with the player's desktop controls (keyboard by default).
        rt.services().provide(std::make_shared<content::DesktopControls>());
        content::provideEngagementServices(rt, content::EngagementMode::Desktop);
        shell->attach(rt);
    });
    shell->setAskBeforeQuit(true);
    shell->setOverlaySource([&session, platform, toasts](desktop::OverlayState& state) {
        if (!session.ended()) fillOverlays(session.runtime(), *platform, *toasts, state);
    });
    int status = 0;
    if (!options->scriptPath.empty() && !runScript(session, *shell, options->scriptPath, status)) return status;
    if (!fixedFrames && !session.ended()) session.runtime().clock().setFixedFrameRate(0);

    int frames = 0;
    Uint64 last = SDL_GetPerformanceCounter();
    const double tick = double(SDL_GetPerformanceFrequency());
    while (!session.ended()) {
        Runtime& rt = session.runtime();
        if (shell->closed()) break;
        const Uint64 now = SDL_GetPerformanceCounter();
        rt.frame(Nanos(double(now - last) / tick * 1e9));
        last = now;
        ++frames;
        if (fixedFrames) {
            if (frames < options->frames) continue;
            if (!shell->capture(options->screenshotPath, &error)) {
                std::cerr << "trailhaul: " << error << "\n";
                status = 1;
            }
            break;
        }
        // Pace to the target frame rate where vsync does not (a virtual display, vsync off).
        const int fps = rt.app().targetFrameRate > 0 ? rt.app().targetFrameRate : 60;
        const double budget = 1.0 / fps, spent = double(SDL_GetPerformanceCounter() - now) / tick;
        if (spent < budget) std::this_thread::sleep_for(std::chrono::duration<double>(budget - spent));
    }
    // The store is committed before the window closes.
    if (!session.ended() && session.quit() > 0) {
        std::cerr << "trailhaul: the store could not save every change (see the error lines)\n";
        return kStoreNotSaved;
    }
    return status;
}

}  // namespace th::game
