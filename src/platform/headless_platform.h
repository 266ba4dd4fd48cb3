// The service bundle of a run without a window (the console, the headless game, tests that want
// the whole platform): recorded toasts, dialogs, links and analytics, and the sandbox networks.
// The records live as long as this object, across the runtimes (restarts) it is installed on.
// A window build sets `toasts` to a ToastOverlay before install, and draws from it.
#pragma once

#include <memory>
#include <string>

#include "platform/dialog_service.h"
#include "platform/game_analytics.h"
#include "platform/link_opener.h"
#include "platform/sandbox_ad_world.h"
#include "platform/toast_service.h"

namespace th {

class Runtime;

// Attaches the world to the runtime (a fresh process on it) and provides its three clients.
void provideSandboxAds(Runtime& runtime, const std::shared_ptr<SandboxAdWorld>& world);

class HeadlessPlatform {
public:
    // houseAdsFolder: where house_ads.json and its pictures are (assets/ads); empty for none.
    explicit HeadlessPlatform(const std::string& houseAdsFolder = {});

    // Provides every service to the runtime's bundle, by interface and by its recording type.
    void install(Runtime& runtime);

    std::shared_ptr<RecordedToasts> toasts = std::make_shared<RecordedToasts>();
    std::shared_ptr<RecordingLinkOpener> links = std::make_shared<RecordingLinkOpener>();
    std::shared_ptr<DialogQueue> dialogs;
    std::shared_ptr<RecordingGameAnalytics> analytics = std::make_shared<RecordingGameAnalytics>();
    std::shared_ptr<SandboxAdWorld> ads;
};

}  // namespace th
