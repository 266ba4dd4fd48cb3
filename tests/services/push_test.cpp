// Push notifications against a real mosquitto broker and the dev server's push API on loopback.
#include <gtest/gtest.h>
#include <mosquitto.h>

#include <httplib.h>

#include <nlohmann/json.hpp>

#include "engine/describe.h"
#include "platform/dialog_service.h"
#include "platform/installed_packages.h"
#include "engine/web_request.h"
#include "platform/mqtt_push_client.h"
#include "platform/operator_settings.h"
#include "remote/app_checker.h"
#include "services/network_peers.h"
#include "services/one_signal_manager.h"
#include "services/rate_scene.h"

namespace th::test {
namespace {

class RecordingDialogs : public DialogService {
public:
    struct Handle : DialogHandle {
        void setWebAddress(std::string) override {}
        void onComplete(std::function<void(DialogAnswer)>) override {}
    };
    std::shared_ptr<DialogHandle> show(DialogRequest request) override {
        shown.push_back(request.title + ": " + request.message);
        return std::make_shared<Handle>();
    }
    std::vector<std::string> shown;
};

class NothingInstalled : public InstalledPackages {
public:
    std::optional<bool> isInstalled(const std::string&, std::string*) override { return false; }
};

// One device: the push manager and the gift offers, with the real MQTT client.
struct PushDevice {
    std::string broker;
    std::string apiUrl;
    std::string userId = "device-a";
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
    std::shared_ptr<RecordingDialogs> dialogs = std::make_shared<RecordingDialogs>();

    GameFixture::Installer installer() {
        return [this](Runtime& rt) {
            registerTypes<OneSignalManager, AppChecker>();
            auto settings = std::make_shared<OperatorSettings>();
            settings->pushBroker = broker;
            settings->pushApiUrl = apiUrl;
            settings->pushAppId = "0f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a";
            rt.services().provide(settings);
            rt.services().provide<DialogService>(dialogs);
            rt.services().provide<InstalledPackages>(std::make_shared<NothingInstalled>());
            MqttPushSettings push{broker, apiUrl, userId};
            rt.services().provide<PushClient>(std::make_shared<MqttPushClient>(push, rt.mainThread(), presenter));
            rt.addScene("First", 0, [](Runtime& r) {
                SceneObject& persistent = r.createObject("Persistent");
                persistent.add<AppChecker>();
                persistent.add<OneSignalManager>();
            });
        };
    }
};

bool registered(GameFixture& game) { return game.rt().services().find<PushClient>()->state().subscribed; }

// Sends a notification through the dev server's push API, at once unless sendAfter is given.
void sendPush(const DevServerPeer& server, const std::string& userId, const nlohmann::json& data) {
    httplib::Client client("127.0.0.1", server.port());
    nlohmann::json request = {{"contents", {{"en", "A new game for you"}}}, {"include_player_ids", {userId}}};
    if (!data.is_null()) request["data"] = data;
    auto res = client.Post("/push/notifications", request.dump(), "application/json");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
}

class PushTest : public ::testing::Test {
protected:
    PushTest() : server_(broker_.address()) {
        device_.broker = broker_.address();
        device_.apiUrl = server_.url("/push/notifications");
    }
    std::unique_ptr<GameFixture> start() {
        auto game = std::make_unique<GameFixture>(device_.installer());
        EXPECT_TRUE(pumpUntil(*game, [&] { return registered(*game); }, 10000));
        return game;
    }

    MosquittoPeer broker_;
    DevServerPeer server_;
    PushDevice device_;
};

// Tapped, or opened through an action button: the same offer goes to the gift offers, once.
TEST_F(PushTest, OpenedDownloadOfferReachesTheGiftOffersOnceByTapOrButton) {
    auto game = start();
    EXPECT_EQ(game->logCount("push subscription: userId device-a subscribed True"), 1u);
    for (const char* action : {"", "later-button"}) {
        SCOPED_TRACE(action);
        device_.dialogs->shown.clear();
        const std::size_t before = device_.presenter->shown.size();
        sendPush(server_, "device-a", {{"veldownload", "com.maker.rally_500_Rally Kings"}});
        ASSERT_TRUE(pumpUntil(*game, [&] { return device_.presenter->shown.size() == before + 1; }, 10000));
        // Arriving changes nothing but the log.
        const std::string stored = game->prefs().dumpJson();
        game->seconds(1);
        EXPECT_EQ(game->prefs().dumpJson(), stored);
        EXPECT_TRUE(device_.dialogs->shown.empty());
        ASSERT_TRUE(device_.presenter->activate(before, *action ? std::optional<std::string>(action) : std::nullopt));
        game->frames(2);
        EXPECT_EQ(game->prefs().getString("Giftpackage"), "com.maker.rally");
        game->seconds(1);
        EXPECT_EQ(game->prefs().getString("GiftInstallExternal"), "nottried");
        EXPECT_EQ(device_.dialogs->shown,
                  std::vector<std::string>{"Claim the offer: Install the app Rally Kings and get reward 500 Gems"});
    }
}

TEST_F(PushTest, OpenedWithoutADownloadOfferChangesNothing) {
    auto game = start();
    device_.dialogs->shown.clear();  // the built-in gift dialog of the start
    const std::string stored = game->prefs().dumpJson();
    for (const nlohmann::json& data : {nlohmann::json(), nlohmann::json{{"veldownload", 500}}, nlohmann::json{{"velcoins", "250"}}}) {
        game->rt().services().find<PushClient>()->deliverOpened(
            *parsePushMessage(nlohmann::json{{"body", "b"}, {"additionalData", data}}.dump()));
    }
    game->seconds(1);
    EXPECT_EQ(game->prefs().dumpJson(), stored);
    EXPECT_TRUE(device_.dialogs->shown.empty());
}

// An offer larger than the store's text bound never reaches the store, whichever way it came.
TEST_F(PushTest, OversizedDownloadOfferIsNotStored) {
    auto game = start();
    PushNotification opened;
    opened.additionalData = nlohmann::json{{"veldownload", std::string(70 * 1024, 'p') + "_5_Name"}}.dump();
    game->rt().services().find<PushClient>()->deliverOpened(opened);
    game->seconds(1);
    EXPECT_EQ(game->prefs().getString("Giftpackage"), "");
    EXPECT_EQ(game->logCount("OneSignalManager: additional data over 65536 bytes"), 1u);
}

// The session is kept by the broker: what is sent while the game is closed arrives at the next start.
TEST_F(PushTest, NotificationSentWhileClosedArrivesAtTheNextStart) {
    start().reset();
    sendPush(server_, "device-a", {{"veldownload", "com.maker.rally_500_Rally Kings"}});
    auto game = std::make_unique<GameFixture>(device_.installer());
    ASSERT_TRUE(pumpUntil(*game, [&] { return device_.presenter->shown.size() == 1; }, 10000));
    EXPECT_EQ(device_.presenter->shown[0].notification.body, "A new game for you");
}

TEST(MqttPushClient, PlainMqttOnlyOnThisMachine) {
    for (const char* host : {"127.0.0.1", "127.0.1.1", "localhost", "::1"}) EXPECT_TRUE(isLoopbackHost(host)) << host;
    // A name that merely starts like a loopback address is anywhere on the network.
    for (const char* host : {"push.example.com", "10.0.0.5", "128.0.0.1", "localhost.example.com", "127.example.net",
                             "127.0.0.1.example.net"})
        EXPECT_FALSE(isLoopbackHost(host)) << host;
}

std::string nested(int depth) {
    return R"({"body":"b","additionalData":{"a":)" + std::string(depth, '[') + std::string(depth, ']') + "}}";
}

TEST(PushMessage, SizeAndNestingAreCheckedBeforeParsing) {
    struct Case { const char* name; std::string message; const char* refusal; };
    const std::string padding(70 * 1024, 'x');
    const Case cases[] = {
        {"deepWithinTheSize", nested(30000), "nested deeper than 64 levels"},
        {"unclosed", R"({"additionalData":)" + std::string(60000, '['), "nested deeper than 64 levels"},
        {"deepAndLarge", nested(100000), "larger than 65536 bytes"},
        {"large", R"({"body":")" + padding + R"("})", "larger than 65536 bytes"},
        {"notAnObject", "[1]", "not a JSON object"},
        {"atTheDepthBound", nested(62), nullptr},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto n = parsePushMessage(c.message, &why);
        EXPECT_EQ(n.has_value(), c.refusal == nullptr) << c.name;
        if (c.refusal) EXPECT_NE(why.find(c.refusal), std::string::npos) << c.name << ": " << why;
    }
}

// Publishes raw bytes to a topic at QoS 1, as a hostile sender to the broker would.
void publishRaw(int port, const std::string& topic, const std::string& payload) {
    mosquitto_lib_init();
    mosquitto* m = mosquitto_new(nullptr, true, nullptr);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(mosquitto_connect(m, "127.0.0.1", port, 30), MOSQ_ERR_SUCCESS);
    int mid = 0;
    ASSERT_EQ(mosquitto_publish(m, &mid, topic.c_str(), int(payload.size()), payload.data(), 1, false), MOSQ_ERR_SUCCESS);
    // Until the broker has acknowledged it (no message left in flight).
    for (int i = 0; i < 200 && mosquitto_want_write(m); ++i) mosquitto_loop(m, 50, 1);
    for (int i = 0; i < 10; ++i) mosquitto_loop(m, 20, 1);
    mosquitto_disconnect(m);
    mosquitto_destroy(m);
}

// Messages held by the broker while the game was closed reach it at the next start: a deep one
// and a huge one are refused with a line each (off the main thread), the normal one after them
// still arrives.
TEST_F(PushTest, HostileMessagesHeldByTheBrokerAreRefusedAtTheNextStart) {
    start().reset();
    const std::string topic = "trailhaul/push/device-a";
    publishRaw(broker_.port(), topic, nested(30000));
    publishRaw(broker_.port(), topic, R"({"body":")" + std::string(1 << 20, 'x') + R"("})");
    publishRaw(broker_.port(), topic, R"({"body":"after the flood"})");
    auto game = std::make_unique<GameFixture>(device_.installer());
    ASSERT_TRUE(pumpUntil(*game, [&] { return device_.presenter->shown.size() == 1; }, 10000));
    EXPECT_EQ(device_.presenter->shown[0].notification.body, "after the flood");
    EXPECT_EQ(game->logCount("push: a message that is not a notification was ignored: nested deeper than 64"), 1u);
    EXPECT_EQ(game->logCount("push: a message that is not a notification was ignored: larger than 65536 bytes"), 1u);
}

// Pushed text reaches the log escaped: no forged line, no control sequence for a terminal.
TEST_F(PushTest, ArrivingTextIsEscapedInTheLog) {
    auto game = start();
    publishRaw(broker_.port(), "trailhaul/push/device-a",
               R"({"body":"hi\n[error] forged \u001b[2J","additionalData":{"veldownload":"a\u0007_1_b"}})");
    ASSERT_TRUE(pumpUntil(*game, [&] { return device_.presenter->shown.size() == 1; }, 10000));
    const std::string line = Log::capture().last("push received: ");
    EXPECT_NE(line.find("hi\\n[error] forged \\e[2J"), std::string::npos) << line;
    for (const LogLine& l : Log::capture().lines()) {
        EXPECT_EQ(l.text.find_first_of("\n\x1b\x07"), std::string::npos) << l.text;
        EXPECT_NE(l.text.rfind("[error] forged", 0), 0u);
    }
}

TEST(OneSignalManager, TestRequestIsBuiltAsTheServiceExpects) {
    EXPECT_EQ(OneSignalManager::testRequestJson("device-a", 1798122605),
              "{\"contents\":{\"en\":\"Test Message\"},\"include_player_ids\":[\"device-a\"],"
              "\"send_after\":\"Thursday, 24 December 2026 14:30:05\"}");
}

// The test notification is posted now and published by the service thirty seconds later.
TEST_F(PushTest, TestNotificationArrivesAboutThirtySecondsLater) {
    auto game = start();
    const auto start = std::chrono::steady_clock::now();
    OneSignalManager::mee->manualNotification();
    ASSERT_TRUE(pumpUntil(*game, [&] { return device_.presenter->shown.size() == 1; }, 60000));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(elapsed, 28.0);
    EXPECT_LT(elapsed, 40.0);
    EXPECT_EQ(device_.presenter->shown[0].notification.body, "Test Message");
    EXPECT_EQ(game->logCount("push received: Test Message"), 1u);
}

// Without a broker the device never registers: no token, and the test posts nothing.
TEST_F(PushTest, NoBrokerMeansNoTokenAndNoPost) {
    device_.broker.clear();
    GameFixture game(device_.installer());
    game.seconds(2);
    EXPECT_FALSE(registered(game));
    EXPECT_EQ(game.logCount("pushState.subscriptionStatus.subscribed : False"), 1u);
    OneSignalManager::mee->manualNotification();
    game.frames(3);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    game.frames(3);
    EXPECT_EQ(game.logCount("not registered; no test notification"), 1u);
    EXPECT_EQ(server_.requestLog().find("POST /push/notifications"), std::string::npos);
}

}  // namespace
}  // namespace th::test
