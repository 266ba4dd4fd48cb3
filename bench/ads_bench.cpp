// The ad layer: one decision of the policy (CallMyAds), the policy's per-frame cooldown, and
// one network event raised on the sandbox's thread and handed to its handler on the main thread.
#include <benchmark/benchmark.h>

#include "ads/ad_data.h"
#include "engine/log.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "platform/headless_platform.h"
#include "remote/json_reader.h"
#include "services/my_toast.h"

namespace {

// A runtime with the headless platform and the ad policy on its own object, booted.
struct AdRig {
    AdRig() {
        th::Log::setStderr(false);
        th::registerTypes<th::AdData, th::JsonReader, th::MyToast>();
        th::TypeRegistry::global().resetAllStatics();
        platform.install(runtime);
        th::SceneObject& object = runtime.createObject("AdManager");
        ad = &object.add<th::AdData>();
        ad->Addtoadddelay = 30;
        runtime.frame();  // creation and boot
        runtime.prefs().setString("adsbuyed", "no");
        runtime.prefs().setString("rated", "false");
        decide = ad->typeInfo()->operation("CallMyAds");
    }
    ~AdRig() { th::TypeRegistry::global().resetAllStatics(); }

    th::HeadlessPlatform platform;
    th::Runtime runtime{th::PrefsStore::inMemory()};
    th::AdData* ad = nullptr;
    const th::OperationInfo* decide = nullptr;
};

// A request in the cooldown: counted, then stopped at the gate (what most requests meet).
void BM_CallMyAdsInCooldown(benchmark::State& state) {
    AdRig rig;
    th::AdData::isinSale = "yes";
    th::AdData::showads = "yes";
    rig.decide->invoke(*rig.ad, {});  // the first turn starts the cooldown
    for (auto _ : state) rig.decide->invoke(*rig.ad, {});
    benchmark::DoNotOptimize(rig.ad->tempCount());
}
BENCHMARK(BM_CallMyAdsInCooldown);

// A request that takes a turn and picks a network (all network switches off, so no client is
// asked and no re-request is scheduled after the first): the whole decision with its log line.
void BM_CallMyAdsTakingATurn(benchmark::State& state) {
    AdRig rig;
    th::AdData::isinSale = "yes";
    th::AdData::showads = "yes";
    th::AdData::googleads = th::AdData::ironsrcads = th::AdData::unityads = "no";
    rig.ad->Readadtoaddelay = 0;
    rig.decide->invoke(*rig.ad, {});
    for (auto _ : state) {
        rig.ad->onUpdate();  // the cooldown of length 0 has run out
        rig.decide->invoke(*rig.ad, {});
    }
    benchmark::DoNotOptimize(rig.ad->turnCount());
}
BENCHMARK(BM_CallMyAdsTakingATurn);

// The per-frame cooldown of the policy.
void BM_CooldownPerFrame(benchmark::State& state) {
    AdRig rig;
    for (auto _ : state) {
        rig.ad->Addtoadddelay = 1e9f;  // a countdown that never reaches zero
        rig.ad->onUpdate();
        benchmark::DoNotOptimize(rig.ad->Addtoadddelay);
    }
}
BENCHMARK(BM_CooldownPerFrame);

// One event: raised on the sandbox's thread (ironsrcads' show-failed event, as a show with no
// video available raises), handed through the main-thread queue, and run by its handler.
void BM_EventHandedToTheMainThread(benchmark::State& state) {
    AdRig rig;
    rig.ad->InitIron();  // subscribes the handlers; no video is available yet
    th::IronSourceClient& iron = rig.platform.ads->ironsrcads();
    rig.platform.ads->waitRaised();
    rig.runtime.mainThread().drain();
    for (auto _ : state) {
        iron.showRewardedVideo();
        rig.platform.ads->waitRaised();
        if (rig.runtime.mainThread().drain() != 1) state.SkipWithError("the event did not arrive");
        // The record of client operations grows by one a show; kept short, cheaply.
        if (rig.platform.ads->calls().size() >= 4096) rig.platform.ads->clearCalls();
    }
}
BENCHMARK(BM_EventHandedToTheMainThread);

}  // namespace
