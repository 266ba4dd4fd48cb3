// The game data document at start-up, served by the dev server: which entries reach the
// configuration, where a document stops, and that the start-up always reaches the menu.
#include <gtest/gtest.h>

#include <functional>

#include "ads/ad_data.h"
#include "remote/json_reader.h"
#include "remote/remote_start.h"

namespace th::test {
namespace {

std::string doc(const std::string& entries) { return "{\"gamedata\":[" + entries + "]}"; }
std::string entry(const std::string& key, const std::string& jsonValue) {
    return "{\"mkey\":\"" + key + "\",\"mvalues\":" + jsonValue + "}";
}

struct DocumentCase {
    const char* name;
    std::string body;
    std::function<void()> check;  // on the configuration once the menu is reached
};

class GameDocument : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(GameDocument, AppliesWhatTheGameWouldAndReachesTheMenu) {
    RemoteStart start;
    start.serve("game.json", GetParam().body);
    start.start();
    ASSERT_TRUE(start.reachesMenu());
    EXPECT_TRUE(JsonReader::IsNetAvailable);
    EXPECT_TRUE(start.networksStarted()) << "StartIntilizeAds again once the document is through";
    EXPECT_FALSE(start.rt().findPath("Splash/Logo")) << "the first scene is gone";
    GetParam().check();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameDocument,
    ::testing::Values(
        DocumentCase{"EmptyListChangesNothing", doc(""),
                     [] {
                         EXPECT_EQ(AdData::NeedMenuAd, "false");
                         EXPECT_EQ(AdData::isinSale, "false");
                         EXPECT_FLOAT_EQ(AdData::AddDelay, 1.0f);
                     }},
        DocumentCase{"LaterEntryOfAKeyWins",
                     doc(entry("isinSale", "\"no\"") + "," + entry("isinSale", "\"yes\"")),
                     [] { EXPECT_EQ(AdData::isinSale, "yes"); }},
        DocumentCase{"KeysAreCaseSensitive", doc(entry("NeedMenuAd", "\"yes\"")),
                     [] { EXPECT_EQ(AdData::NeedMenuAd, "false"); }},
        DocumentCase{"DecimalFromANumber", doc(entry("AddDelay_lc", "30")),
                     [] { EXPECT_FLOAT_EQ(AdData::AddDelay, 30.0f); }},
        DocumentCase{"DecimalFromAString", doc(entry("AddDelay_lc", "\" 30 \"")),
                     [] { EXPECT_FLOAT_EQ(AdData::AddDelay, 30.0f); }},
        DocumentCase{"NumberForATextFieldIsItsDecimalText",
                     doc(entry("infomsg", "2.5") + "," + entry("addtitle", "30") + "," + entry("showads", "true")),
                     [] {
                         EXPECT_EQ(AdData::infomsg, "2.5");
                         EXPECT_EQ(AdData::addtitle, "30");
                         EXPECT_EQ(AdData::showads, "true") << "a JSON true is not \"yes\"";
                     }},
        DocumentCase{"CooldownSetsBothInstanceFields", doc(entry("AddtoAddDelay", "45")),
                     [] {
                         ASSERT_TRUE(AdData::mee.get());
                         EXPECT_LE(AdData::mee->Addtoadddelay, 45.0f) << "counting down since";
                         EXPECT_GT(AdData::mee->Addtoadddelay, 43.0f);
                         EXPECT_FLOAT_EQ(AdData::mee->Readadtoaddelay, 45.0f);
                     }},
        DocumentCase{"FractionForAnIntegerStopsTheDocument",
                     doc(entry("isinSale", "\"yes\"") + "," + entry("Ratenum", "3.5") + "," +
                         entry("showads", "\"yes\"")),
                     [] {
                         EXPECT_EQ(AdData::isinSale, "yes") << "entries before the fault stay applied";
                         EXPECT_EQ(AdData::RateAtNum, 2);
                         EXPECT_EQ(AdData::showads, "false") << "entries after it are not applied";
                     }},
        DocumentCase{"IntegerOutOfRangeStops",
                     doc(entry("DiscPopAt", "\"2147483648\"") + "," + entry("showads", "\"yes\"")),
                     [] {
                         EXPECT_EQ(AdData::DiscPopAt, 10);
                         EXPECT_EQ(AdData::showads, "false");
                     }},
        DocumentCase{"OnlyTheFirstListOfARootArray",
                     "[[" + entry("isinSale", "\"yes\"") + "],[" + entry("showads", "\"yes\"") + "]]",
                     [] {
                         EXPECT_EQ(AdData::isinSale, "yes");
                         EXPECT_EQ(AdData::showads, "false");
                     }},
        DocumentCase{"EntryWithoutValueStopsEvenForAnUnknownKey",
                     doc(entry("isinSale", "\"yes\"") + ",{\"mkey\":\"other\"}," + entry("showads", "\"yes\"")),
                     [] {
                         EXPECT_EQ(AdData::isinSale, "yes");
                         EXPECT_EQ(AdData::showads, "false");
                     }},
        DocumentCase{"NullValueOfAKnownKeyStops", doc(entry("showads", "null") + "," + entry("isinSale", "\"yes\"")),
                     [] {
                         EXPECT_EQ(AdData::showads, "false");
                         EXPECT_EQ(AdData::isinSale, "false");
                     }},
        DocumentCase{"HtmlErrorPageIsAnAnswerThatStops", "<html><body>404 Not Found</body></html>",
                     [] { EXPECT_EQ(AdData::NeedMenuAd, "false"); }},
        // Nesting this deep (well inside the body cap) overflows the stack of anything that
        // walks it recursively; the entry is read like any other.
        DocumentCase{"DeeplyNestedValueIsReadWithoutRecursion",
                     doc(entry("other", std::string(200000, '[') + std::string(200000, ']')) + "," +
                         entry("isinSale", "\"yes\"")),
                     [] { EXPECT_EQ(AdData::isinSale, "yes"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GameDocumentTransport, ErrorKeepsTheNetworkUnavailableAndTheDefaults) {
    RemoteStart start;
    // The connection is dropped half-way through the answer.
    start.settings.gameDataUrl = start.server->url("/game.json?close=1");
    start.serve("game.json", doc(entry("isinSale", "\"yes\"")));
    start.start();
    ASSERT_TRUE(start.reachesMenu());
    EXPECT_FALSE(JsonReader::IsNetAvailable);
    EXPECT_FALSE(start.networksStarted());
    EXPECT_EQ(AdData::isinSale, "false");
    EXPECT_EQ(Log::capture().count("Download Error: "), 1u);
    EXPECT_EQ(Log::capture().count("Using stale data version: "), 1u);
}

TEST(GameDocumentTransport, StalledServerEndsAtTheTimeOutAndTheMenuFollows) {
    RemoteStart start;
    start.serve("game.json", doc(""));
    start.settings.httpConnectTimeout = 1;
    start.settings.httpTimeout = 1.5;
    start.settings.gameDataUrl = start.server->url("/game.json?stall=1");
    start.start();
    const auto began = std::chrono::steady_clock::now();
    // Frames go on while the request waits: the first scene is still there and running.
    ASSERT_FALSE(start.runUntil([&] { return start.rt().sceneName() == "Menu"; }, 0.5));
    EXPECT_GT(start.rt().clock().frameCount(), 10);
    ASSERT_TRUE(start.reachesMenu(10));
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(8));
    EXPECT_FALSE(JsonReader::IsNetAvailable);
    EXPECT_NE(Log::capture().last("Download Error: ").find("timed out"), std::string::npos);
}

}  // namespace
}  // namespace th::test

namespace th::test {
namespace {

TEST(GameDocumentLate, AnswerAfterTheStartUpMovedOnDoesNotReloadTheMenu) {
    RemoteStart start;
    start.serve("game.json", doc(entry("isinSale", "\"yes\"")));
    start.settings.gameDataUrl = start.server->url("/game.json?delay=0.5");
    start.start();
    start.game->frames(2);  // the boot has asked for the document
    start.game->loadNow("MainLevel");
    ASSERT_TRUE(start.runUntil([] { return JsonReader::IsNetAvailable; }));
    start.game->frames(2);
    EXPECT_EQ(start.rt().sceneName(), "MainLevel");
    EXPECT_EQ(AdData::isinSale, "yes") << "the document is still applied";
}

}  // namespace
}  // namespace th::test

namespace th::test {
namespace {

TEST(GameDocumentStatus, NotFoundWithAnHtmlPageIsAnAnswerThatStopsTheDocument) {
    RemoteStart start;
    start.settings.gameDataUrl = start.server->url("/missing.json?nonJson=1");
    start.start();
    ASSERT_TRUE(start.reachesMenu());
    EXPECT_TRUE(JsonReader::IsNetAvailable) << "a 404 is an HTTP answer, not a transport error";
    EXPECT_EQ(Log::capture().count("Download Error: "), 0u);
    EXPECT_NE(Log::capture().last("Game data stopped").find("not JSON"), std::string::npos);
    EXPECT_TRUE(start.networksStarted());
}

}  // namespace
}  // namespace th::test
