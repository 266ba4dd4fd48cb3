#include "ads/ad_data.h"

#include "engine/log.h"
#include "remote/json_reader.h"

namespace th {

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
}  // namespace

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

void AdData::describe(TypeBuilder<AdData>& b) {
    b.staticField("mee", &mee)
        .staticField("NeedMenuAd", &NeedMenuAd)
        .staticField("NeedBannerAd", &NeedBannerAd)
        .staticField("needExternalAd", &needExternalAd)
        .staticField("MenuAdUrl", &MenuAdUrl)
        .staticField("MenuAd2Url", &MenuAd2Url)
        .staticField("MenuAdImage", &MenuAdImage)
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
        .field("Addtoadddelay", &AdData::Addtoadddelay)
        .field("Readadtoaddelay", &AdData::Readadtoaddelay)
        .op("StartIntilizeAds", &AdData::StartIntilizeAds)
        .op("loadads", &AdData::loadads)
        .op("ShowIronSourceRewardVideo", &AdData::ShowIronSourceRewardVideo)
        .statics(&AdData::resetConfiguration);
}

// No scene carries the ad policy yet, so nothing reaches these through `mee`; the decisions
// (counters, switches, cooldown, network rotation) arrive with the ad layer.
void AdData::onStart() {
    mee = ref<AdData>();
    if (JsonReader* reader = JsonReader::_instance.get())
        reader->StartData();
    else
        Log::warning("AdData: no JsonReader in this scene");
    StartIntilizeAds();
}

void AdData::StartIntilizeAds() { Log::info(" ShowReward " + ShowReward); }

void AdData::loadads() { Log::info("AdData: loadads"); }

void AdData::Show_Ad(float delay, const std::string& page) {
    Log::info("AdData: Show_Ad " + page + " after " + std::to_string(delay));
}

void AdData::ShowIronSourceRewardVideo(RewardAdCall::RewardType_enum type) {
    Log::info("AdData: ShowIronSourceRewardVideo " + std::string(RewardAdCall::name(type)));
}

}  // namespace th
