// Installing the headless service bundle.
#include "platform/headless_platform.h"

#include "engine/runtime.h"

namespace th {

void provideSandboxAds(Runtime& runtime, const std::shared_ptr<SandboxAdWorld>& world) {
    world->attach(runtime);
    Services& services = runtime.services();
    services.provide(world);
    // Aliasing pointers: the clients live inside the world, which the bundle keeps alive.
    services.provide(std::shared_ptr<GoogleAdsClient>(world, &world->googleads()));
    services.provide(std::shared_ptr<IronSourceClient>(world, &world->ironsrcads()));
    services.provide(std::shared_ptr<UnityAdsClient>(world, &world->unityads()));
}

// links has its default initialiser and is declared before dialogs, so it already exists when its
// raw pointer is passed on. The queue does not own the opener: putting another object in links
// later would not change where the queue sends web addresses.
HeadlessPlatform::HeadlessPlatform(const std::string& houseAdsFolder)
    : dialogs(std::make_shared<DialogQueue>(links.get())),
      ads(std::make_shared<SandboxAdWorld>(houseAdsFolder.empty() ? std::vector<HouseAd>{}
                                                                   : loadHouseAds(houseAdsFolder))) {}

// Each recorder is provided twice, as the same object: the explicit template argument files it
// under the interface the game looks up, the plain call under its own type, through which the
// console and tests read the records.
void HeadlessPlatform::install(Runtime& runtime) {
    Services& services = runtime.services();
    services.provide<ToastService>(toasts);
    services.provide(toasts);
    services.provide<LinkOpener>(links);
    services.provide(links);
    services.provide<DialogService>(dialogs);
    services.provide(dialogs);
    services.provide<GameAnalytics>(analytics);
    services.provide(analytics);
    provideSandboxAds(runtime, ads);
}

}  // namespace th
