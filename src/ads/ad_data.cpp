// The ad policy: boot, first-run ad keys, the cooldown, page requests and the decision.
#include "ads/ad_data.h"

#include "ads/discount_pop_handler.h"
#include "engine/log.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "platform/game_analytics.h"
#include "progress/keys.h"
#include "remote/json_reader.h"
#include "services/rate_manager.h"

namespace th {

// Turns requests from the game's pages into delayed decisions, each ending in a rating prompt, an
// interstitial turn or nothing. Boot starts the remote data reader and, when online, the networks;
// six seconds later it writes the first-run keys that the decisions read from the prefs store.
// Show_Ad only queues CallMyAds, which counts itself, tests the remote switches and the cooldown,
// picks a network by turn number and leaves showing and fallback to the base class. The
// configuration is static and outlasts an instance, while the cooldown and both counters belong to
// the instance.
Ref<AdData> AdData::mee;
std::string AdData::NeedMenuAd;
std::string AdData::NeedBannerAd;
std::string AdData::needExternalAd;
std::string AdData::MenuAdUrl;
std::string AdData::MenuAd2Url;
std::string AdData::MenuAdImage;
Sprite AdData::MenuAd_Image;
std::string AdData::GameToDownload;
float AdData::AddDelay;
float AdData::AddDelay_lf;
float AdData::AddDelay_ls;
float AdData::MAddDelay;
std::string AdData::forceOpen;
std::string AdData::externalwelcome;
std::string AdData::NeedRate;
std::string AdData::showads;
std::string AdData::isinSale;
std::string AdData::infomsg;
std::string AdData::addtitle;
std::string AdData::ShowReward;
std::string AdData::googleads;
std::string AdData::ironsrcads;
std::string AdData::unityads;
std::string AdData::policylink;
int AdData::RateAtNum;
int AdData::DiscPopAt;
bool AdData::RequestRaised;

namespace {
// Defaults are applied by a static initialiser as well as by every statics reset.
const bool kDefaultsApplied = (AdData::resetConfiguration(), true);

bool on(const std::string& flag) { return flag == "yes"; }
// Seconds after each StartIntilizeAds at which the first-run ad keys are written.
constexpr float kAfterLoadDelay = 6.0f;
// Requests with a shorter delay schedule nothing.
constexpr float kShortestDelay = 0.1f;
}  // namespace

// Also runs during static initialisation, which works because the strings are defined above
// kDefaultsApplied and so already exist. The texts "false", "no" and " " all read as off;
// ShowReward and the three network switches start as "yes".
void AdData::resetConfiguration() {
    mee = {};
    NeedMenuAd = "false";
    NeedBannerAd = "false";
    needExternalAd = "false";
    MenuAdUrl = "false";
    MenuAd2Url = " ";
    MenuAdImage = "false";
    MenuAd_Image = nullptr;
    GameToDownload = "false";
    AddDelay = 1.0f;
    AddDelay_lf = 1.0f;
    AddDelay_ls = 1.0f;
    MAddDelay = 60.0f;
    forceOpen = "false";
    externalwelcome = "no";
    NeedRate = "no";
    showads = "false";
    isinSale = "false";
    infomsg = " ";
    addtitle = " ";
    ShowReward = "yes";
    googleads = "yes";
    ironsrcads = "yes";
    unityads = "yes";
    policylink = " ";
    RateAtNum = 2;
    DiscPopAt = 10;
    RequestRaised = false;
}

// CallMyAds and CallAfterLoad are scheduled by text through invoke, so those texts and the op
// names here have to change together.
void AdData::describe(TypeBuilder<AdData>& b) {
    b.staticField("mee", &mee)
        .staticField("NeedMenuAd", &NeedMenuAd)
        .staticField("NeedBannerAd", &NeedBannerAd)
        .staticField("needExternalAd", &needExternalAd)
        .staticField("MenuAdUrl", &MenuAdUrl)
        .staticField("MenuAd2Url", &MenuAd2Url)
        .staticField("MenuAdImage", &MenuAdImage)
        .staticField("MenuAd_Image", &MenuAd_Image)
        .staticField("GameToDownload", &GameToDownload)
        .staticField("AddDelay", &AddDelay)
        .staticField("AddDelay_lf", &AddDelay_lf)
        .staticField("AddDelay_ls", &AddDelay_ls)
        .staticField("MAddDelay", &MAddDelay)
        .staticField("forceOpen", &forceOpen)
        .staticField("externalwelcome", &externalwelcome)
        .staticField("NeedRate", &NeedRate)
        .staticField("showads", &showads)
        .staticField("isinSale", &isinSale)
        .staticField("infomsg", &infomsg)
        .staticField("addtitle", &addtitle)
        .staticField("ShowReward", &ShowReward)
        .staticField("googleads", &googleads)
        .staticField("ironsrcads", &ironsrcads)
        .staticField("unityads", &unityads)
        .staticField("policylink", &policylink)
        .staticField("RateAtNum", &RateAtNum)
        .staticField("DiscPopAt", &DiscPopAt)
        .staticField("RequestRaised", &RequestRaised)
        .field("logo", &AdData::logo)
        .field("AppId", &AdData::AppId)
        .field("Admob_bannerId", &AdData::Admob_bannerId)
        .field("AdmobId", &AdData::AdmobId)
        .field("RewardBasedVideo_Id", &AdData::RewardBasedVideo_Id)
        .field("IronId", &AdData::IronId)
        .field("UnityId", &AdData::UnityId)
        .field("Addtoadddelay", &AdData::Addtoadddelay)
        .field("Readadtoaddelay", &AdData::Readadtoaddelay)
        .field("CanShowAd", &AdData::CanShowAd)
        .field("TempCount", &AdData::TempCount)
        .field("CCount", &AdData::CCount)
        .op("Show_Ad", &AdData::Show_Ad)
        .op("CallMyAds", &AdData::CallMyAds)
        .op("loadads", &AdData::loadads)
        .op("StartIntilizeAds", &AdData::StartIntilizeAds)
        .op("AdInit", &AdData::AdInit)
        .op("CallAfterLoad", &AdData::CallAfterLoad)
        .statics(&AdData::resetConfiguration);
    describeAdapters(b);
}

// --- Creation and boot ---

void AdData::onCreate() {
    // Copied before onUpdate starts lowering the field; a later copy would shorten every following
    // cooldown.
    Readadtoaddelay = Addtoadddelay;
    if (GameAnalytics* client = analytics()) client->initialise();
}

void AdData::onStart() {
    mee = ref<AdData>();
    if (JsonReader* reader = JsonReader::_instance.get()) reader->StartData();
    StartIntilizeAds();
    runtime().app().sleepTimeout = AppSettings::kNeverSleep;
}

// The first-run keys are scheduled with or without a connection, so an offline start writes them
// too.
void AdData::StartIntilizeAds() {
    if (JsonReader::IsNetAvailable) {
        AdsIntlize();
        InitIron();
        InitUnityAds();
    }
    Log::info(" ShowReward " + ShowReward);
    invoke("CallAfterLoad", kAfterLoadDelay);
}

void AdData::CallAfterLoad() {
    Log::info("Afterload");
    PrefsStore& store = prefs();
    // With the sale on and externalwelcome off the key stays absent, so a later start can still
    // write it.
    if ((!on(isinSale) || on(externalwelcome)) && !store.has(keys::Mfrstinstall.name))
        store.setString(keys::Mfrstinstall.name, "done");
    if (!store.has(keys::adsbuyed.name)) {
        // Decided once per store from the value isinSale has at this moment. Only the exact "no"
        // records the ads as bought; the default "false" gives "no", which lets CallMyAds show
        // ads. Remote values that arrive later do not change a stored answer.
        store.setString(keys::adsbuyed.name, isinSale == "no" ? "yes" : "no");
        store.setString(keys::rated.name, "false");
    }
    Log::info("Afterload done");
}

void AdData::AdInit() { AdsIntlize(); }

// --- Every frame: the cooldown (one comparison and one subtraction on the usual path) ---

void AdData::onUpdate() {
    if (Addtoadddelay >= 0) Addtoadddelay -= deltaTime();
    // Stays true on every frame after the countdown ends: 0.010 s left less a 0.016 s frame gives
    // -0.006, and the subtraction then stops. Clearing CanShowAd without reloading the countdown
    // would therefore last only until the next frame.
    if (Addtoadddelay <= 0) CanShowAd = true;
}

// --- Requests and the decision ---

void AdData::Show_Ad(float Ad_delay, const std::string& Ad_page) {
    Log::info("show add ");
    if (Ad_delay >= kShortestDelay) invoke("CallMyAds", Ad_delay);
    // Counts the decisions made so far: this request's own has not run yet.
    if (TempCount == DiscPopAt && Ad_page == "LS")
        if (DiscountPopHandler* pop = DiscountPopHandler::_instance.get()) pop->OpenPop();
}

void AdData::CallMyAds() {
    // The first decision restarts the countdown but leaves CanShowAd alone, so it can still show
    // an ad itself. The increment comes before the tests below, so RateAtNum = 2 means the second
    // decision.
    if (TempCount++ == 0) Addtoadddelay = Readadtoaddelay;

    if (on(NeedRate) && TempCount == RateAtNum && prefs().getString(keys::rated.name) == "false") {
        if (RateManager* rate = RateManager::mee.get())
            if (SceneObject* popup = rate->Rateobjj.get()) popup->setActive(true);
        // The rating prompt uses up this decision even when no manager or pop-up was found; the
        // cooldown and CCount stay as they were.
        return;
    }

    if (!on(isinSale) || !on(showads) || !CanShowAd || prefs().getString(keys::adsbuyed.name) != "no") return;

    CanShowAd = false;
    Addtoadddelay = Readadtoaddelay;
    // The turn and the cooldown are spent here, before a network is asked, so a turn in which none
    // has an ad still counts.
    ++CCount;
    Log::info(std::string(AdmobAdReady ? "True" : "False") + " AdmobAdReady");

    // With all three switched on, turns 1 to 6 go to unity, ironsource, google, ironsource, unity,
    // ironsource: 6 divides by both 2 and 3, and the even test comes first. A network that is off
    // drops to the next branch, so turn 6 without ironsource goes to google and turn 2 to unity.
    if (CCount % 2 == 0 && on(ironsrcads)) {
        RequestRaised = false;
        Log::info("CCount %2-" + std::to_string(CCount));
        ShowIronSourceInterstitial();
    } else if (CCount % 3 == 0 && on(googleads)) {
        ShowAdmob_ad();
        Log::info("CCount %3 -" + std::to_string(CCount));
    } else if (on(unityads)) {
        Log::info(" --displaying unity ad- ");
        showads_unity();
    }

    // Turn 1 queues a request and sets the flag. After that an ironsource turn clears it, so with
    // all networks on turns 2 and 4 queue again and turn 3 does not.
    if (!RequestRaised) {
        invoke("RequestInterstitial", AddDelay);
        RequestRaised = true;
    }
}

void AdData::loadads() {
    Log::info(" showads " + showads);
    if (!on(showads)) return;
    if (AdmobAdReady) RequestInterstitial();
    if (!IsIronSourceInterstitialAvailable())
        if (IronSourceClient* iron = runtime().services().find<IronSourceClient>()) iron->loadInterstitial();
    // May be repeated freely: the listener is added once and later calls only initialise the
    // client again.
    InitUnityAds();
}

}  // namespace th
