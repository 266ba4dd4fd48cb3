// The game's start-up against the dev server: a folder of documents served by a real
// trailhaul-devserver process, operator settings pointing at it, and the game's own content.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "content/game_content.h"
#include "platform/dialog_service.h"
#include "platform/headless_platform.h"
#include "platform/installed_packages.h"
#include "platform/link_opener.h"
#include "platform/operator_settings.h"
#include "remote/dev_server.h"
#include "support/game_fixture.h"

namespace th::test {

// Dialogs kept open and answered by hand.
class RecordingDialogs : public DialogService {
public:
    struct Shown : DialogHandle {
        DialogRequest request;
        std::function<void(DialogAnswer)> handler;
        void setWebAddress(std::string) override {}
        void onComplete(std::function<void(DialogAnswer)> h) override { handler = std::move(h); }
    };
    std::shared_ptr<DialogHandle> show(DialogRequest request) override {
        auto s = std::make_shared<Shown>();
        s->request = std::move(request);
        shown.push_back(s);
        return s;
    }
    std::vector<std::shared_ptr<Shown>> shown;
};

class RemoteStart {
public:
    // The dev server serves root from the start; files may be written until start().
    explicit RemoteStart(const std::string& titleId = {})
        : server(std::make_unique<DevServer>(root.path().string(), std::string(), titleId)) {
        std::filesystem::create_directories(root.path() / "apps");
        settings.gameDataUrl = server->url("/game.json");
        settings.commonDataUrl = server->url("/common.json");
    }

    void serve(const std::string& name, const std::string& content) { std::ofstream(root.file(name)) << content; }
    // Copies a file of assets/devdata into the served folder.
    void serveDevData(const std::string& name) {
        std::filesystem::copy_file(std::string(TRAILHAUL_SOURCE_DIR) + "/assets/devdata/" + name, root.file(name),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // A desktop entry making the package count as installed.
    void install(const std::string& packageId) {
        std::ofstream(root.file("apps/" + packageId + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=" << packageId << "\nExec=" << packageId << "\n";
    }

    // Starts the dev server and the game at build index 0; settings may be adjusted first.
    void start() {
        ::setenv("XDG_DATA_HOME", root.path().c_str(), 1);
        std::filesystem::create_directories(root.path() / "applications");
        for (const auto& e : std::filesystem::directory_iterator(root.path() / "apps"))
            std::filesystem::copy_file(e.path(), root.path() / "applications" / e.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        ::setenv("XDG_DATA_DIRS", (root.path() / "none").c_str(), 1);
        auto shared = std::make_shared<OperatorSettings>(settings);
        game = std::make_unique<GameFixture>([this, shared](Runtime& rt) {
            rt.services().provide<OperatorSettings>(shared);
            rt.services().provide<LinkOpener>(links);
            rt.services().provide<DialogService>(dialogs);
            provideSandboxAds(rt, adWorld);
            content::installGame(rt);
        });
    }
    ~RemoteStart() {
        game.reset();
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("XDG_DATA_DIRS");
    }

    // Frames with real time between them (the network is real) until done() or the limit.
    template <class Done>
    bool runUntil(Done done, double seconds = 20) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            game->rt().frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool reachesMenu(double seconds = 20) {
        return runUntil([&] { return game->rt().sceneName() == "Menu"; }, seconds);
    }
    Runtime& rt() { return game->rt(); }

    TempDir root;
    std::unique_ptr<DevServer> server;
    OperatorSettings settings;  // no backend login unless a test sets backendUrl
    std::shared_ptr<RecordingLinkOpener> links = std::make_shared<RecordingLinkOpener>();
    std::shared_ptr<RecordingDialogs> dialogs = std::make_shared<RecordingDialogs>();
    std::shared_ptr<SandboxAdWorld> adWorld = std::make_shared<SandboxAdWorld>();

    // Whether the ad policy started the networks (the sandbox records every client call).
    bool networksStarted() const {
        const auto& calls = adWorld->calls();
        return std::find(calls.begin(), calls.end(), "googleads.initialise") != calls.end();
    }
    std::unique_ptr<GameFixture> game;
};

}  // namespace th::test
