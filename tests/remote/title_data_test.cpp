// Backend login and title data against the dev server's backend: the custom-id login, the
// mapping of the title data in its table's order, and where a malformed value stops it.
#include <gtest/gtest.h>

#include <functional>

#include "ads/ad_data.h"
#include "engine/web_request.h"
#include "platform/device_id.h"
#include "remote/app_checker.h"
#include "remote/json_reader.h"
#include "remote/play_fab_manager.h"
#include "remote/remote_start.h"

namespace th::test {
namespace {

// The game document is absent (the start-up goes to the menu at once); the backend answers.
void startWithTitleData(RemoteStart& start, const std::string& titleData) {
    // An empty titleData writes no file at all, whereas the text "null" is served as a JSON null.
    if (!titleData.empty()) start.serve("title-data.json", titleData);
    // The RemoteStart constructor pointed gameDataUrl at the dev server. These settings must be
    // changed before start(), which copies them into the object handed to the game; a later change
    // would not reach it.
    start.settings.gameDataUrl = "";
    start.settings.backendUrl = start.server->url("");
    // The title is fixed here, so a login succeeds only if the caller built RemoteStart with "TH7"
    // too. WrongTitleIsALoginFailureThatChangesNothing passes "OTHER" to get the refusal.
    start.settings.backendTitleId = "TH7";
    start.start();
}

// Waits for either outcome, a completed or a stopped mapping, and gives false after runUntil's 20
// seconds. It looks at the whole captured log, so a line left from an earlier start satisfies it
// at once; clear the log before waiting a second time.
bool mappingEnded(RemoteStart& start) {
    return start.runUntil([] { return Log::capture().count(" got data: ") + Log::capture().count("Title data stopped") > 0; });
}

struct TitleCase {
    const char* name;
    std::string data;
    bool completes;  // the log line and StartIntilizeAds run
    // Runs last, while the RemoteStart of the test is still alive, so the game's statics and
    // objects can be read.
    std::function<void()> check;
};

class TitleData : public ::testing::TestWithParam<TitleCase> {};

// The login comes before the mapping, so the first two expectations hold for the stopped cases as
// well; only the log line and the second ad start depend on the mapping reaching its end.
TEST_P(TitleData, MapsInTableOrderAndStopsAtAMalformedValue) {
    RemoteStart start("TH7");
    startWithTitleData(start, GetParam().data);
    ASSERT_TRUE(mappingEnded(start));
    EXPECT_TRUE(PlayFabManager::IsNetAvailable);
    EXPECT_EQ(PlayFabManager::PlayFabUserID.size(), 16u);
    EXPECT_EQ(Log::capture().count(" got data: "), GetParam().completes ? 1u : 0u);
    // StartIntilizeAds: once at boot, once more when the mapping completes.
    EXPECT_EQ(Log::capture().count(" ShowReward "), GetParam().completes ? 2u : 1u);
    GetParam().check();
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// made of characters GoogleTest accepts there, without spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, TitleData,
    ::testing::Values(
        TitleCase{"RatingSwitchAndPoint", R"({"NeedRate":"yes_3"})", true,
                  [] {
                      // "yes_3" is split at the underscore: the switch is "yes" and the number 3.
                      EXPECT_EQ(AdData::NeedRate, "yes");
                      EXPECT_EQ(AdData::RateAtNum, 3);
                  }},
        TitleCase{"RatingWithoutSeparatorStops", R"({"NeedRate":"no","showexternalad":"no_com.example.x"})", false,
                  [] {
                      // The part before the missing separator is stored before the mapping stops,
                      // so a stopped mapping leaves the earlier values changed rather than rolling
                      // them back.
                      EXPECT_EQ(AdData::NeedRate, "no");
                      EXPECT_EQ(AdData::MenuAdUrl, "false") << "later keys are not applied";
                  }},
        TitleCase{"PromotionOffNamesTheGame", R"({"showexternalad":"no_com.example.x"})", true,
                  [] {
                      EXPECT_EQ(AdData::needExternalAd, "no");
                      EXPECT_EQ(AdData::MenuAdUrl, "com.example.x");
                      EXPECT_EQ(AdData::MenuAdImage, "false") << "no picture download";
                      EXPECT_EQ(Log::capture().last(" got data: "), "com.example.x got data: no :: com.example.x");
                  }},
        TitleCase{"PackageIdIsCutAtItsUnderscore", R"({"showexternalad":"no_com.example_game"})", true,
                  [] { EXPECT_EQ(AdData::MenuAdUrl, "com.example"); }},
        TitleCase{"CooldownFillsMenuDelayAndTheRunningCountdown", R"({"AddtoAddDelay":"40","adddelay":"2.5"})", true,
                  [] {
                      // One key feeds two places: "40" becomes the static menu delay and also the
                      // countdown of the live AdData object.
                      EXPECT_FLOAT_EQ(AdData::MAddDelay, 40.0f);
                      ASSERT_TRUE(AdData::mee.get());
                      // The running countdown, set to 40 and counting down since.
                      EXPECT_LE(AdData::mee->Addtoadddelay, 40.0f);
                      // The lower bound leaves two seconds for the frames that run between the
                      // mapping and this check.
                      EXPECT_GT(AdData::mee->Addtoadddelay, 38.0f);
                      EXPECT_FLOAT_EQ(AdData::mee->Readadtoaddelay, 30.0f) << "the reload value keeps its value";
                      EXPECT_FLOAT_EQ(AdData::AddDelay, 2.5f);
                  }},
        TitleCase{"BadDecimalStopsLaterKeys", R"({"AddDelay_lf":"x1","isinSale":"yes"})", false,
                  [] { EXPECT_EQ(AdData::isinSale, "false"); }},
        TitleCase{"NoMapOnlyLogsAndStartsAds", "null", true, [] { EXPECT_EQ(AdData::NeedMenuAd, "false"); }},
        TitleCase{"GiftKeysChangeNothing", R"({"GiftGamePackage":"com.example.gift","GiftGameName":"X","showads":"yes"})",
                  true,
                  [] {
                      // The served gift package is not taken over, while showads from the same
                      // document is: the gift keys are passed over without stopping the mapping.
                      EXPECT_EQ(AppChecker::GiftGamePackage, "com.trailhaul.hillclimb");
                      EXPECT_EQ(AdData::showads, "yes");
                  }},
        TitleCase{"PromotionOnWithoutPictureStops", R"({"showexternalad":"yes_com.example.x"})", false,
                  [] {
                      // The switch and the package id are already stored when the absent picture
                      // address stops the mapping.
                      EXPECT_EQ(AdData::needExternalAd, "yes");
                      EXPECT_EQ(AdData::MenuAdUrl, "com.example.x");
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TitleDataPicture, PromotionOnStartsThePictureButNoPanelWhileTheNetworkIsUnavailable) {
    RemoteStart start("TH7");
    start.serveDevData("promo.png");
    // The picture's address holds the port of the running dev server, so the document is put
    // together here instead of being a fixed literal.
    start.serve("title-data.json", "{\"showexternalad\":\"yes_com.example.x\",\"externalimage\":\"" +
                                       start.server->url("/promo.png") + "\",\"needMenuAd\":\"yes\"}");
    // A game document that never answers keeps the first scene (and its loader) up meanwhile.
    start.settings.httpTimeout = 3;
    start.settings.gameDataUrl = start.server->url("/game.json?stall=1");
    start.settings.backendUrl = start.server->url("");
    start.settings.backendTitleId = "TH7";
    start.start();
    // The wait must be an ASSERT, because the next line dereferences the image.
    ASSERT_TRUE(start.runUntil([] { return AdData::MenuAd_Image != nullptr; }));
    EXPECT_EQ(AdData::MenuAd_Image->texture->width, 64);
    // This flag belongs to the game document and is separate from PlayFabManager's flag of the
    // same name, which stands for the backend login.
    EXPECT_FALSE(JsonReader::IsNetAvailable);
    EXPECT_FALSE(start.rt().findPath("Splash/Promotion")->activeSelf()) << "no panel without the game document";
}

TEST(TitleDataLogin, WrongTitleIsALoginFailureThatChangesNothing) {
    RemoteStart start("OTHER");
    startWithTitleData(start, R"({"isinSale":"yes"})");
    // The menu is reached although the login fails, so the start-up does not depend on the
    // backend.
    ASSERT_TRUE(start.reachesMenu());
    // Give the backend time to answer the login.
    start.runUntil([] { return false; }, 1.0);
    EXPECT_FALSE(PlayFabManager::IsNetAvailable);
    EXPECT_EQ(PlayFabManager::PlayFabUserID, "");
    EXPECT_EQ(AdData::isinSale, "false");
    const std::string line = Log::capture().last("Backend login failed: ");
    EXPECT_NE(line.find("HTTP 400"), std::string::npos) << line;
    EXPECT_NE(line.find("unknown titleId TH7"), std::string::npos) << line;
}

// A refused backend address, or a backend that is not there, leaves a line with the reason.
TEST(TitleDataLogin, RefusedOrUnreachableBackendSaysWhy) {
    struct Case { const char* url; const char* reason; };
    // 127.example.net only looks like a loopback address; it is a host name and is refused. The
    // last address passes the rule and fails at the connection instead.
    for (const Case& c : {Case{"http://backend.example.org", "refused: plain http is allowed only to loopback"},
                          Case{"http://127.example.net", "refused: plain http is allowed only to loopback"},
                          Case{"http://127.0.0.1:1", "Couldn't connect to server"}}) {
        SCOPED_TRACE(c.url);
        // Without this, the failure line of the previous address would end the wait below at once.
        Log::capture().clear();
        RemoteStart start("TH7");
        start.settings.gameDataUrl = "";
        start.settings.backendUrl = c.url;
        start.start();
        ASSERT_TRUE(start.runUntil([] { return Log::capture().count("Backend login failed: ") > 0; }, 10));
        EXPECT_NE(Log::capture().last("Backend login failed: ").find(c.reason), std::string::npos)
            << Log::capture().last("Backend login failed: ");
    }
}

TEST(TitleDataLogin, TheSameDeviceLogsInAsTheSamePlayer) {
    RemoteStart start("TH7");
    startWithTitleData(start, "null");
    ASSERT_TRUE(mappingEnded(start));
    const std::string first = PlayFabManager::PlayFabUserID;
    // The first start's " got data: " line would otherwise make the second mappingEnded() return
    // before the new login.
    Log::capture().clear();
    start.game->restart();
    ASSERT_TRUE(mappingEnded(start));
    EXPECT_EQ(PlayFabManager::PlayFabUserID, first);
}

TEST(GameBackendClient, TitleDataBeforeLoginIsRefusedWithoutACallback) {
    TempDir dir;
    DevServer server(dir.path().string());
    Runtime runtime(PrefsStore::inMemory());
    HttpGameBackend backend(runtime.web(), server.url(""));
    bool called = false;
    // Both callbacks set the same flag, so neither success nor failure may be reported; the log
    // line checked below is the only trace.
    backend.getTitleData([&](const auto&) { called = true; }, [&](const std::string&) { called = true; });
    // About 200 ms of frames, so that a completion posted to the main-thread queue would have been
    // delivered.
    for (int i = 0; i < 100; ++i) {
        runtime.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(called);
    EXPECT_EQ(Log::capture().count("title data asked for before a successful login"), 1u);
}

TEST(DeviceId, IsStableHexAndNotTheMachineId) {
    auto prefs = PrefsStore::inMemory();
    const std::string id = deviceUniqueIdentifier(*prefs);
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(deviceUniqueIdentifier(*prefs), id);
    std::ifstream machine("/etc/machine-id");
    std::string raw;
    machine >> raw;
    // On Linux a machine id is itself 32 lowercase hex digits, so the checks above could not tell
    // the two apart. If the file cannot be read, raw stays empty.
    EXPECT_NE(id, raw);
}

// Calls storedDeviceIdentifier directly, so the fallback is covered on machines that do have a
// machine id.
TEST(DeviceId, WithoutAMachineIdARandomIdIsStoredOnce) {
    TempDir dir;
    std::string first;
    {
        auto prefs = PrefsStore::open(dir.file("s.sqlite"));
        first = storedDeviceIdentifier(*prefs);
        EXPECT_EQ(first.size(), 32u);
        // With the dashes left out, the version digit of a UUID is at index 12, after the groups
        // of 8 and 4 digits.
        EXPECT_EQ(first[12], '4') << "a random (version 4) id";
        EXPECT_EQ(storedDeviceIdentifier(*prefs), first);
    }
    auto reopened = PrefsStore::open(dir.file("s.sqlite"));
    EXPECT_EQ(storedDeviceIdentifier(*reopened), first) << "kept across processes";
    // A fresh store gives a different id, so the value lives in the store and is not derived from
    // the device.
    auto other = PrefsStore::inMemory();
    EXPECT_NE(storedDeviceIdentifier(*other), first);
}

}  // namespace
}  // namespace th::test
