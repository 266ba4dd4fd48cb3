// The game data document at start-up, served by the dev server: which entries reach the
// configuration, where a document stops, and that the start-up always reaches the menu.
#include <gtest/gtest.h>

#include <functional>

#include "ads/ad_data.h"
#include "content/first_scene_deadline.h"
#include "engine/log.h"
#include "remote/document_request.h"
#include "remote/json_reader.h"
#include "remote/remote_start.h"

namespace th::test {
namespace {

// The entries go in between the list brackets as they are, so a caller with several of them writes
// the commas itself. An empty string gives a document whose list is empty.
std::string doc(const std::string& entries) { return "{\"gamedata\":[" + entries + "]}"; }
// The value is raw JSON and brings its own quotes: entry("Ratenum", "3.5") sends a number,
// entry("isinSale", "\"yes\"") a string. This lets a case send null, true or a nested array as
// well.
std::string entry(const std::string& key, const std::string& jsonValue) {
    return "{\"mkey\":\"" + key + "\",\"mvalues\":" + jsonValue + "}";
}

struct DocumentCase {
    const char* name;
    std::string body;
    std::function<void()> check;  // on the configuration once the menu is reached
};

class GameDocument : public ::testing::TestWithParam<DocumentCase> {};

// The checks ahead of check() hold for every case, also for bodies that stop the document:
// whatever the server answered counts as an answer, so the network is available, the ad networks
// start and the menu follows. Only then does the case look at the configuration.
TEST_P(GameDocument, AppliesWhatTheGameWouldAndReachesTheMenu) {
    RemoteStart start;
    start.serve("game.json", GetParam().body);
    start.start();
    // A fatal assertion, so that check() never runs on a configuration the document has not
    // reached yet.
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
                         // These flags are texts, not booleans. The values here are what the
                         // fields hold with no entry applied, and the other cases read them as the
                         // sign that an entry did not count.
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
                         // The cooldown lives in an instance, not in a static field, so the
                         // pointer is checked before the lines below follow it.
                         ASSERT_TRUE(AdData::mee.get());
                         // The first field counts down from the moment the entry is applied, so it
                         // is held to a two-second window, above 43 and up to 45. The second keeps
                         // the value as sent and must be exactly 45.
                         EXPECT_LE(AdData::mee->Addtoadddelay, 45.0f) << "counting down since";
                         EXPECT_GT(AdData::mee->Addtoadddelay, 43.0f);
                         EXPECT_FLOAT_EQ(AdData::mee->Readadtoaddelay, 45.0f);
                     }},
        DocumentCase{"FractionForAnIntegerStopsTheDocument",
                     doc(entry("isinSale", "\"yes\"") + "," + entry("Ratenum", "3.5") + "," +
                         entry("showads", "\"yes\"")),
                     [] {
                         EXPECT_EQ(AdData::isinSale, "yes") << "entries before the fault stay applied";
                         // The field keeps its default of 2: 3.5 is neither cut to 3 nor rounded
                         // to 4.
                         EXPECT_EQ(AdData::RateAtNum, 2);
                         EXPECT_EQ(AdData::showads, "false") << "entries after it are not applied";
                     }},
        DocumentCase{"IntegerOutOfRangeStops",
                     doc(entry("DiscPopAt", "\"2147483648\"") + "," + entry("showads", "\"yes\"")),
                     [] {
                         // 2147483648 is one more than the largest signed 32-bit integer,
                         // 2147483647. It neither wraps nor is clamped; the field keeps its
                         // default of 10, and the entry after it is not reached.
                         EXPECT_EQ(AdData::DiscPopAt, 10);
                         EXPECT_EQ(AdData::showads, "false");
                     }},
        DocumentCase{"OnlyTheFirstListOfARootArray",
                     "[[" + entry("isinSale", "\"yes\"") + "],[" + entry("showads", "\"yes\"") + "]]",
                     [] {
                         // The root is an array of two lists with one entry each. Only the first
                         // list is walked, so the well-formed entry in the second has no effect.
                         EXPECT_EQ(AdData::isinSale, "yes");
                         EXPECT_EQ(AdData::showads, "false");
                     }},
        DocumentCase{"EntryWithoutValueStopsEvenForAnUnknownKey",
                     doc(entry("isinSale", "\"yes\"") + ",{\"mkey\":\"other\"}," + entry("showads", "\"yes\"")),
                     [] {
                         // The middle entry has an mkey but no mvalues. Its key would be ignored
                         // if it had a value, yet the missing value still ends the walk between
                         // the two good entries.
                         EXPECT_EQ(AdData::isinSale, "yes");
                         EXPECT_EQ(AdData::showads, "false");
                     }},
        DocumentCase{"NullValueOfAKnownKeyStops", doc(entry("showads", "null") + "," + entry("isinSale", "\"yes\"")),
                     [] {
                         // The null is in the first entry, so the valid isinSale entry behind it
                         // is never reached and both fields keep their defaults.
                         EXPECT_EQ(AdData::showads, "false");
                         EXPECT_EQ(AdData::isinSale, "false");
                     }},
        DocumentCase{"HtmlErrorPageIsAnAnswerThatStops", "<html><body>404 Not Found</body></html>",
                     [] { EXPECT_EQ(AdData::NeedMenuAd, "false"); }},
        // Nesting this deep (well inside the body cap) would take the parser deep and cost tens
        // of megabytes: the document stops at the root, unparsed, and nothing of it is applied.
        DocumentCase{"DeeplyNestedDocumentStopsAtTheRootUnparsed",
                     doc(entry("isinSale", "\"yes\"") + "," +
                         entry("other", std::string(200000, '[') + std::string(200000, ']'))),
                     [] {
                         // The isinSale entry comes before the nested one and still does not
                         // count. An entry's own fault leaves earlier entries applied, but the
                         // depth limit is judged for the whole body before any entry is read.
                         EXPECT_EQ(AdData::isinSale, "false");
                         EXPECT_NE(Log::capture().last("Game data stopped").find("the root: the body nests deeper than 64"),
                                   std::string::npos);
                     }},
        DocumentCase{"MegabyteOfOpenBracketsStopsAtTheRoot", std::string((1 << 20) - 16, '['),
                     [] {
                         // The body is 1048560 opening brackets, 16 bytes short of a mebibyte, and
                         // none is closed. The reason in the log must be the depth, not the
                         // missing ends.
                         EXPECT_NE(Log::capture().last("Game data stopped").find("nests deeper than 64"),
                                   std::string::npos);
                     }},
        // Remote text reaches the log escaped: no forged line, no control sequence.
        DocumentCase{"ValuesAreEscapedInTheLog",
                     doc(entry("infomsg", R"("ok\n[error] forged\u001b[2J")") + "," + entry("Ratenum", R"("\u001b]0;x")")),
                     [] {
                         EXPECT_EQ(AdData::infomsg, "ok\n[error] forged\x1b[2J") << "the value itself is kept";
                         // The C++ text "\\n" is a backslash and an n: in the log the line break
                         // becomes these two characters and the escape character becomes \e.
                         EXPECT_NE(Log::capture().last("Data: infomsg").find("ok\\n[error] forged\\e[2J"), std::string::npos);
                         // The Ratenum value is no integer, so it stops the document, and the
                         // reason quotes it. This covers the second way remote text gets into the
                         // log.
                         EXPECT_NE(Log::capture().last("Game data stopped").find("\\e]0;x"), std::string::npos);
                         // Every captured line is checked, not just the two above, so any other
                         // message that repeats a remote value has to escape it too.
                         for (const LogLine& l : Log::capture().lines()) {
                             EXPECT_EQ(l.text.find_first_of("\n\x1b"), std::string::npos) << l.text;
                             // rfind with position 0 finds the text only at the very start of a
                             // line. The escaped infomsg value may therefore hold "[error]"
                             // further in.
                             EXPECT_NE(l.text.rfind("[error]", 0), 0u) << l.text;
                         }
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// A broken transfer is the opposite of a bad body: there is no answer at all, so the network stays
// unavailable and the ad networks do not start, though the menu is still reached.
TEST(GameDocumentTransport, ErrorKeepsTheNetworkUnavailableAndTheDefaults) {
    RemoteStart start;
    // The connection is dropped half-way through the answer.
    start.settings.gameDataUrl = start.server->url("/game.json?close=1");
    // The entry would change isinSale if any part of the cut-off answer were applied, which is
    // what the check for the default looks for.
    start.serve("game.json", doc(entry("isinSale", "\"yes\"")));
    start.start();
    ASSERT_TRUE(start.reachesMenu());
    EXPECT_FALSE(JsonReader::IsNetAvailable);
    EXPECT_FALSE(start.networksStarted());
    EXPECT_EQ(AdData::isinSale, "false");
    // Exactly one of each line: a second attempt or a repeated report would raise the count.
    EXPECT_EQ(Log::capture().count("Download Error: "), 1u);
    EXPECT_EQ(Log::capture().count("Using stale data version: "), 1u);
}

TEST(GameDocumentTransport, StalledServerEndsAtTheTimeOutAndTheMenuFollows) {
    RemoteStart start;
    start.serve("game.json", doc(""));
    start.settings.httpConnectTimeout = 1;
    // The 1.5 s lie after the half second in which the first scene must still be running, and
    // before the 5 s after which that scene opens the menu by itself.
    start.settings.httpTimeout = 1.5;
    start.settings.gameDataUrl = start.server->url("/game.json?stall=1");
    start.start();
    const auto began = std::chrono::steady_clock::now();
    // Frames go on while the request waits: the first scene is still there and running.
    ASSERT_FALSE(start.runUntil([&] { return start.rt().sceneName() == "Menu"; }, 0.5));
    // More than ten frames in that half second show that the waiting request does not hold up the
    // main loop.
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
    // The flag turns true only with the answer, which the server holds back for half a second, so
    // by now the other scene is already loaded.
    ASSERT_TRUE(start.runUntil([] { return JsonReader::IsNetAvailable; }));
    // Two more frames give a menu load set off by the answer time to happen before the scene name
    // is read.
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
    // No file of this name is served, so the server answers 404, and nonJson makes the body an
    // HTML page.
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

namespace th::test {
namespace {

// The first scene waits a bounded time for the remote data (5 s in the game, shortened here):
// then the menu follows, and an answer that comes later is still applied without loading the
// menu again.
TEST(FirstSceneDeadline, MenuFollowsAfterTheWaitAndALateAnswerIsStillApplied) {
    RemoteStart start;
    start.serve("game.json", doc(entry("isinSale", "\"yes\"")));
    start.settings.gameDataUrl = start.server->url("/game.json?delay=1.5");
    start.start();
    auto* deadline = start.rt().findObjectOfType<content::FirstSceneDeadline>();
    ASSERT_NE(deadline, nullptr) << "every game builds the same first scene";
    // The real default is checked before the test shortens it, so a change of the 5 s shows up
    // here.
    EXPECT_DOUBLE_EQ(deadline->waitSeconds, 5.0);
    deadline->waitSeconds = 0.3;
    const auto began = std::chrono::steady_clock::now();
    // The limit of 1.2 s lies between the shortened wait of 0.3 s and the answer at 1.5 s. A menu
    // reached within it cannot have been opened by the answer.
    ASSERT_TRUE(start.reachesMenu(1.2)) << "the deadline, not the answer, opened the menu";
    EXPECT_EQ(AdData::isinSale, "false");
    EXPECT_EQ(Log::capture().count("First scene: no decision from the remote data after 0.3 s"), 1u);
    ASSERT_TRUE(start.runUntil([] { return JsonReader::IsNetAvailable; }, 10));
    // A few frames after the answer, so that its writes are applied and a second menu load would
    // have had its chance before the checks.
    start.game->frames(3);
    EXPECT_EQ(AdData::isinSale, "yes");
    EXPECT_EQ(start.rt().sceneName(), "Menu");
    EXPECT_EQ(Log::capture().count("the menu is not loaded again"), 1u);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(8));
}

// The document is walked and mapped on the web worker: the main thread gets the writes and the
// stop, not the body.
TEST(DocumentRequest, MainThreadGetsTheMappedWritesNotTheBody) {
    RemoteStart start;
    start.serve("big.json", doc(entry("isinSale", "\"no\"") + "," + entry("AddDelay_lc", "12") + "," +
                                entry("isinSale", "\"yes\"") + "," + entry("Ratenum", "2.5")));
    // The start-up's own document is switched off, so big.json is fetched only by the request sent
    // below.
    start.settings.gameDataUrl = "";
    start.start();
    auto request = std::make_shared<remote::DocumentRequest>(remote::DocumentRequest::Table::Game);
    start.rt().web().send(request, start.server->url("/big.json"), WebBodyLimit::Document);
    ASSERT_TRUE(start.runUntil([&] { return request->isDone(); }));
    // The request is done and its body is empty: what the worker leaves for the main thread is the
    // result alone.
    EXPECT_EQ(request->body(), "");
    const auto& result = request->result();
    // Four entries give two writes. The isinSale entries, first and third, merge into one write
    // that keeps the first one's place and the later one's value, and Ratenum stops on 2.5 without
    // a write.
    ASSERT_EQ(result.writes.size(), 2u) << "one write per field, the last one";
    EXPECT_EQ(result.writes[0].shown(), "AdData.isinSale = \"yes\"");
    EXPECT_EQ(result.writes[1].shown(), "AdData.AddDelay = 12");
    ASSERT_TRUE(result.stop);
    // The entry index counts from 0, so 3 is the fourth entry, Ratenum. The writes collected
    // before the stop are kept beside it.
    EXPECT_EQ(result.stop->entry, std::optional<std::size_t>(3));
}

}  // namespace
}  // namespace th::test
