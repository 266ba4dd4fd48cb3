// Analytics start-up over the client, and the event queue against the dev server's collector:
// uploads, the bound without a collector, retry, and a SIGKILL between queueing and upload.
#include <gtest/gtest.h>

#include "support/wait_for.h"

#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "content/engagement/engagement_services.h"
#include "engine/describe.h"
#include "platform/device_id.h"
#include "platform/game_analytics.h"
#include "platform/analytics_queue.h"
#include "platform/mobile_analytics.h"
#include "platform/operator_settings.h"
#include "services/firebase_analysis.h"
#include "services/network_peers.h"
#include "services/rate_scene.h"

namespace th::test {
namespace {

// Builds an installer that provides the settings and, unless client is null, the analytics
// service, then adds a scene with one FirebaseAnalysis object. The services are provided before
// the scene is added. The product name set here is the one the log-in test reads back as Appname.
GameFixture::Installer analyticsScene(std::shared_ptr<MobileAnalytics> client) {
    // The client is captured by value, so the installer holds its own share of it after this
    // function has returned.
    return [client](Runtime& rt) {
        registerTypes<FirebaseAnalysis>();
        auto settings = std::make_shared<OperatorSettings>();
        settings->productName = "Trailhaul";
        rt.services().provide(settings);
        if (client) rt.services().provide<MobileAnalytics>(client);
        rt.addScene("First", 0, [](Runtime& r) { r.createObject("Analytics").add<FirebaseAnalysis>(); });
    };
}

TEST(FirebaseAnalysis, UnavailableDependenciesSendNothing) {
    auto client = std::make_shared<RecordingMobileAnalytics>();
    client->answer = DependencyStatus::UnavailableMissing;
    GameFixture game(analyticsScene(client));
    game.frames(1);
    client->answerCheck();
    game.frames(1);
    auto* analysis = game.rt().findObjectOfType<FirebaseAnalysis>();
    EXPECT_FALSE(analysis->firebaseInitialized);
    EXPECT_EQ(analysis->dependencyStatus, DependencyStatus::UnavailableMissing);
    // The recording client lists the collection switch, the user property, the user id and the
    // events alike, so an empty list rules out all four.
    EXPECT_TRUE(client->calls.empty());
    EXPECT_EQ(game.logCount("UnavailableMissing"), 1u);
}

TEST(FirebaseAnalysis, AvailableDependenciesSwitchOnSetTheSharedUserIdAndLogIn) {
    auto client = std::make_shared<RecordingMobileAnalytics>();
    GameFixture game(analyticsScene(client));
    game.frames(1);
    EXPECT_TRUE(client->calls.empty());  // nothing before the answer
    client->answerCheck();
    // No frame runs between the answer and these checks, so the component has to act on the answer
    // inside answerCheck() itself.
    auto* analysis = game.rt().findObjectOfType<FirebaseAnalysis>();
    EXPECT_TRUE(analysis->firebaseInitialized);
    EXPECT_EQ(FirebaseAnalysis::Appname, "Trailhaul");
    // Comparing the whole list checks the order too: collection goes on first, and the property
    // and user id are set before the login event.
    EXPECT_EQ(client->calls, (std::vector<std::string>{"collection on", "property sign_up_method=Android app",
                                                       "user Trailhaul_Android", "event login 0"}));
}

// The real client's check is whether its queue file opens: here its folder is a plain file.
TEST(FirebaseAnalysis, QueueThatCannotOpenIsAnUnavailableDependency) {
    // Declared before the game, so the folder is removed only after the game is gone.
    TempDir dir;
    std::ofstream(dir.file("not-a-folder")) << "x";
    std::shared_ptr<QueuedMobileAnalytics> client;
    GameFixture game([&](Runtime& rt) {
        AnalyticsQueueSettings settings;
        // The parent of this path is a regular file, so the open fails even for root, which a
        // folder without write permission would not ensure.
        settings.path = dir.file("not-a-folder/queue.sqlite");
        settings.channel = "mobile";
        // The queue needs the runtime's main-thread queue, which the test first gets hold of
        // inside the installer, so the client is made here and not beside dir.
        client = std::make_shared<QueuedMobileAnalytics>(std::make_shared<AnalyticsQueue>(settings, rt.mainThread()));
        // Has to follow the assignment above: analyticsScene copies the pointer it is given, and a
        // null one would leave the service out.
        analyticsScene(client)(rt);
    });
    auto* analysis = game.rt().findObjectOfType<FirebaseAnalysis>();
    // The log line is the sign that the answer has come. Without this wait firebaseInitialized
    // could be false merely because nothing had been answered yet.
    ASSERT_TRUE(pumpUntil(game, [&] { return game.logCount("Could not resolve all analytics dependencies") > 0; }, 5000));
    EXPECT_EQ(analysis->dependencyStatus, DependencyStatus::UnavailableMissing);
    EXPECT_FALSE(analysis->firebaseInitialized);
    EXPECT_EQ(client->queue().counts().queued, 0u);
}

// The file name is fixed, so two queues made one after the other with the same dir share their
// stored events. The retry delays, 100 ms rising to at most 400 ms, keep the tests that wait for a
// retry short.
AnalyticsQueueSettings queueSettings(const TempDir& dir, const std::string& collector) {
    AnalyticsQueueSettings s;
    s.path = dir.file("prefs.analytics-mobile.sqlite");
    s.channel = "mobile";
    s.uploadUrl = collector;
    s.firstRetry = std::chrono::milliseconds(100);
    s.maxRetry = std::chrono::milliseconds(400);
    return s;
}

TEST(AnalyticsQueue, UploadsEveryEventWithNameParamsTimeAndUserId) {
    DevServerPeer server;
    TempDir dir;
    MainThreadQueue mainThread;
    AnalyticsQueue queue(queueSettings(dir, server.url("/analytics")), mainThread);
    // Each event gets its own n and time, so a line can be matched to its event: the third has n
    // "2" and time 1700000000002.
    for (int i = 0; i < 3; ++i)
        queue.enqueue({"ad_shown", {{"network", "unityads"}, {"n", std::to_string(i)}}, {{"sign_up_method", "Android app"}},
                       "Trailhaul_Android", 1700000000000 + i});
    ASSERT_TRUE(waitFor([&] { return queue.counts().uploaded == 3; }, 10000));
    const auto lines = server.analyticsLines();
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Indexing by i also requires the lines to arrive in the order in which the events were
        // queued.
        const auto e = nlohmann::json::parse(lines[std::size_t(i)]);
        EXPECT_EQ(e["name"], "ad_shown");
        EXPECT_EQ(e["params"]["n"], std::to_string(i));
        EXPECT_EQ(e["params"]["network"], "unityads");
        EXPECT_EQ(e["userProperties"]["sign_up_method"], "Android app");
        EXPECT_EQ(e["timeMs"], 1700000000000 + i);
        EXPECT_EQ(e["userId"], "Trailhaul_Android");
        // The event itself has no channel; this value comes from the queue's settings.
        EXPECT_EQ(e["channel"], "mobile");
    }
    EXPECT_EQ(queue.counts().queued, 0u);
}

// The game's ad events go up the same way, each under this device's id.
TEST(AnalyticsQueue, AdEventsOfTheGameAreUploadedWithTheDeviceId) {
    // Declared before the game, so the collector is still there while the game shuts down.
    DevServerPeer server;
    GameFixture game([&](Runtime& rt) {
        auto settings = std::make_shared<OperatorSettings>();
        settings->analyticsUrl = server.url("/analytics");
        rt.services().provide(settings);
        content::provideEngagementServices(rt, content::EngagementMode::Headless);
    });
    GameAnalytics* ads = game.rt().services().find<GameAnalytics>();
    ASSERT_NE(ads, nullptr);
    ads->initialise();
    ads->adEvent({"show", "interstitial", "UnityAds", " LC-done"});
    // The test has no handle on the game's queue here, so it watches the collector's side instead
    // of the upload count.
    ASSERT_TRUE(waitFor([&] { return server.analyticsLines().size() == 1; }, 10000));
    const auto e = nlohmann::json::parse(server.analyticsLines()[0]);
    EXPECT_EQ(e["channel"], "game");
    EXPECT_EQ(e["name"], "ad_event");
    EXPECT_EQ(e["params"]["network"], "UnityAds");
    // The leading space belongs to the placement and has to arrive untrimmed.
    EXPECT_EQ(e["params"]["placement"], " LC-done");
    // The call passes no time, so the test can only require that a positive one was filled in.
    EXPECT_GT(e["timeMs"].get<std::int64_t>(), 0);
    EXPECT_EQ(e["userId"], deviceUniqueIdentifier(game.prefs()));
}

// Without a collector events wait in the file, up to the bound; the oldest go first.
TEST(AnalyticsQueue, WithoutACollectorKeepsTheNewestUpToTheBoundThenUploadsThemLater) {
    TempDir dir;
    MainThreadQueue mainThread;
    {
        // This queue lives in an inner scope so that it is closed before the second one opens the
        // same file.
        auto settings = queueSettings(dir, "");
        settings.maxQueued = 5;
        AnalyticsQueue queue(settings, mainThread);
        // With a bound of 5, the eight events lose e1, e2 and e3, which gives 3 dropped, and e4 to
        // e8 stay queued.
        for (int i = 1; i <= 8; ++i) queue.enqueue({"e" + std::to_string(i), {}, {}, "u", 0});
        queue.flush();
        EXPECT_EQ(queue.counts().queued, 5u);
        EXPECT_EQ(queue.counts().dropped, 3u);
    }
    EXPECT_GE(Log::capture().count("dropped the"), 1u);
    DevServerPeer server;
    // Nothing is enqueued on this queue, so whatever it uploads was read back from the file.
    AnalyticsQueue queue(queueSettings(dir, server.url("/analytics")), mainThread);
    ASSERT_TRUE(waitFor([&] { return server.analyticsLines().size() == 5; }, 10000));
    std::vector<std::string> names;
    for (const auto& line : server.analyticsLines()) names.push_back(nlohmann::json::parse(line)["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"e4", "e5", "e6", "e7", "e8"}));
}

// Nothing listens at first: the queue backs off and retries until the collector comes up.
TEST(AnalyticsQueue, RetriesUntilTheCollectorAnswers) {
    TempDir dir;
    MainThreadQueue mainThread;
    // The port is only picked here and nothing listens on it until the peer below is started with
    // the same number.
    const int port = freeLoopbackPort();
    AnalyticsQueue queue(queueSettings(dir, "http://127.0.0.1:" + std::to_string(port) + "/analytics"), mainThread);
    queue.enqueue({"login", {}, {}, "Trailhaul_Android", 0});
    // Long enough for the first attempt and the retry due after 100 ms to fail, while the event
    // must stay queued.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(queue.counts().uploaded, 0u);
    EXPECT_EQ(queue.counts().queued, 1u);
    // No further event is enqueued after this, so the upload has to come from the queue's own
    // retry.
    DevServerPeer server({}, port);
    ASSERT_TRUE(waitFor([&] { return queue.counts().uploaded == 1; }, 10000));
    EXPECT_EQ(server.analyticsLines().size(), 1u);
}

// The game is killed after the login event was queued and before any upload; the next start
// uploads it, with its own login, each exactly once.
TEST(AnalyticsQueue, EventsSurviveASigkillAndAreUploadedOnceAfterTheNextStart) {
    TempDir dir;
    DevServerPeer server;
    // These settings name no collector, so the first run can only store its event.
    std::ofstream(dir.file("offline.json")) << "{}";
    std::ofstream(dir.file("online.json")) << nlohmann::json{{"analyticsUrl", server.url("/analytics")}}.dump();
    {
        ConsoleChild game({"--store", dir.file("prefs.sqlite"), "--settings", dir.file("offline.json")}, dir, "first");
        // The dependency check answers on a later frame; then the login event is queued.
        for (int i = 0; i < 100 && game.output().find("queued 1 uploaded 0") == std::string::npos; ++i) {
            // Each pass runs one frame, asks for the counts and waits up to 50 ms for them, so the
            // loop gives up after roughly 5 s.
            game.send("frames 1");
            game.send("analytics queue");
            game.waitForOutput("queued 1 uploaded 0", 50);
        }
        ASSERT_TRUE(game.waitForOutput("queued 1 uploaded 0", 1000)) << game.output();
        // SIGKILL leaves the process no chance to write anything more, so the event survives only
        // if it is already on disk.
        game.kill9();
    }
    // Shows that the first run uploaded nothing, so both lines counted below come from the second
    // run.
    EXPECT_TRUE(server.analyticsLines().empty());
    ConsoleChild game({"--store", dir.file("prefs.sqlite"), "--settings", dir.file("online.json")}, dir, "second");
    ASSERT_TRUE(waitFor(
        [&] {
            // Frames have to keep coming, because the second run's own login is queued only after
            // its dependency check is answered on a later frame. Waiting for at least 2 lets a
            // surplus line end the wait and fail the exact size check below.
            game.send("frames 1");
            return server.analyticsLines().size() >= 2;
        },
        15000));
    game.send("analytics queue");
    // The count of 2 is the stored login plus this run's own.
    ASSERT_TRUE(game.waitForOutput("queued 0 uploaded 2", 10000)) << game.output();
    game.send("quit");
    EXPECT_EQ(game.finish(), 0);
    // Starts at -1, so the check for 0 passes only if analyticsLines() has really filled it in.
    int duplicates = -1;
    const auto lines = server.analyticsLines(&duplicates);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(duplicates, 0);
    for (const auto& line : lines) {
        const auto e = nlohmann::json::parse(line);
        EXPECT_EQ(e["name"], "login");
        EXPECT_EQ(e["userId"], "Trailhaul_Android");  // every installation reports the same id
    }
}

}  // namespace
}  // namespace th::test
