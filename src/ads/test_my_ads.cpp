// The page hooks and controls of TestMyAds.
#include "ads/test_my_ads.h"

#include "ads/ad_data.h"
#include "engine/log.h"
#include "engine/runtime.h"

namespace th {

// The strings are the keys by which operations are looked up, so a binding must use them exactly
// as spelled here. The two empty hooks, uppage and ingamepage, are declared as well, so that
// scenes can bind them like the others.
void TestMyAds::describe(TypeBuilder<TestMyAds>& b) {
    b.op("Menupage", &TestMyAds::Menupage)
        .op("lspage", &TestMyAds::lspage)
        .op("lcpage", &TestMyAds::lcpage)
        .op("lfpage", &TestMyAds::lfpage)
        .op("CallAd", &TestMyAds::CallAd)
        .op("uppage", &TestMyAds::uppage)
        .op("ingamepage", &TestMyAds::ingamepage)
        .op("CallAd_intilize", &TestMyAds::CallAd_intilize)
        .op("load_admob", &TestMyAds::load_admob)
        .op("CallAd_Banner", &TestMyAds::CallAd_Banner)
        .op("Close_Banner", &TestMyAds::Close_Banner)
        .op("iron_intilize", &TestMyAds::iron_intilize)
        .op("iron_load", &TestMyAds::iron_load)
        .op("CallAd_iron", &TestMyAds::CallAd_iron)
        .op("unityAds_intilize", &TestMyAds::unityAds_intilize)
        .op("CallAd_unity", &TestMyAds::CallAd_unity)
        .op("CallAd_reward", &TestMyAds::CallAd_reward)
        .op("Test_notifiaction", &TestMyAds::Test_notifiaction);
}

namespace {
template <class F>
void withAds(F&& call) {
    // Looked up at each call and never stored, so a control follows whichever AdData is registered
    // at that moment. The callable runs before withAds returns.
    if (AdData* ad = AdData::mee.get()) call(*ad);
}
}  // namespace

void TestMyAds::Menupage() { withAds([](AdData& a) { a.Show_Ad(AdData::MAddDelay, "LC"); }); }
// The one hook that passes "LS"; the other four that call Show_Ad pass "LC" and differ from each
// other only in the delay.
void TestMyAds::lspage() { withAds([](AdData& a) { a.Show_Ad(AdData::AddDelay_ls, "LS"); }); }
void TestMyAds::lcpage() { withAds([](AdData& a) { a.Show_Ad(AdData::AddDelay, "LC"); }); }
void TestMyAds::lfpage() { withAds([](AdData& a) { a.Show_Ad(AdData::AddDelay_lf, "LC"); }); }
void TestMyAds::CallAd() { withAds([](AdData& a) { a.Show_Ad(kCallAdDelay, "LC"); }); }
// From here on the controls call the ad object's own operations instead of Show_Ad, so no delay or
// page code is involved.
void TestMyAds::CallAd_intilize() { withAds([](AdData& a) { a.AdInit(); }); }
void TestMyAds::load_admob() { withAds([](AdData& a) { a.RequestInterstitial(); }); }
void TestMyAds::CallAd_Banner() { withAds([](AdData& a) { a.RequestBanner(); }); }
void TestMyAds::Close_Banner() { withAds([](AdData& a) { a.CloseAdmob_banner(); }); }
void TestMyAds::iron_intilize() { withAds([](AdData& a) { a.InitIron(); }); }
void TestMyAds::iron_load() { withAds([](AdData& a) { a.LoadIronSourceInterstitial(); }); }
void TestMyAds::CallAd_iron() { withAds([](AdData& a) { a.ShowIronSourceInterstitial(); }); }
void TestMyAds::unityAds_intilize() { withAds([](AdData& a) { a.InitUnityAds(); }); }
void TestMyAds::CallAd_unity() { withAds([](AdData& a) { a.showads_unity(); }); }

// Enters the rewarded chain at ironsrcads, as RewardAdCall::CallAd_reward does, but with the type
// given by the caller instead of a scene field.
void TestMyAds::CallAd_reward(RewardAdCall::RewardType_enum R_type) {
    withAds([R_type](AdData& a) { a.ShowIronSourceRewardVideo(R_type); });
}

// The push client's registered instance is reached by its declared operation, so this control
// works as soon as a scene carries the push client, and does nothing until then.
void TestMyAds::Test_notifiaction() {
    // Found by name, so this file needs no header of the push client; the string has to match the
    // name the behaviour is registered under.
    Behaviour* push = runtime().findBehaviour("OneSignalManager");
    const TypeInfo* info = push ? push->typeInfo() : nullptr;
    // Each lookup yields null when the one before it did, so the single test of op covers a
    // missing behaviour, missing type information and an undeclared operation.
    const OperationInfo* op = info ? info->operation("manualNotification") : nullptr;
    if (!op) {
        Log::warning("TestMyAds: no push client for the test notification");
        return;
    }
    // A non-null op implies a non-null push, which makes the dereference valid. The operation is
    // invoked with an empty argument list.
    op->invoke(*push, {});
}

}  // namespace th
