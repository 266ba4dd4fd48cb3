// The analytics upload in ClickHouse's format against a real clickhouse-server: the game's login
// arrives once with its fields, a batch sent again after a kill counts once, a server that is
// down or refuses keeps the events queued, and settings that cannot be used are refused.
#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "engine/prefs_store.h"
#include "platform/analytics_formats.h"
#include "platform/analytics_queue.h"
#include "platform/device_id.h"
#include "services/clickhouse_peer.h"
#include "services/network_peers.h"
#include "support/file_text.h"
#include "support/wait_for.h"

namespace th::test {
namespace {

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave only the helper and the test would go on. An empty missing() means the server can be run.
// The caller supplies the final semicolon.
#define SKIP_WITHOUT_CLICKHOUSE() \
    if (const std::string why = ClickHousePeer::missing(); !why.empty()) GTEST_SKIP() << why

// Settings for the tests that run the game as a child process. No table is named, so the game
// falls back on its default, which the tests read as trailhaul.events. The stream is a temporary,
// closed at the end of its statement, so the file is complete before the path is returned.
std::string writeSettings(const TempDir& dir, const std::string& url) {
    const std::string path = dir.file("settings.json");
    std::ofstream(path) << nlohmann::json{{"analyticsUrl", url},
                                          {"analyticsFormat", "clickhouse"},
                                          {"analyticsUser", ClickHousePeer::kUser},
                                          {"analyticsPassword", ClickHousePeer::kPassword}}
                               .dump();
    return path;
}

// Settings for the tests that build an AnalyticsQueue in their own process. Each test passes its
// own TempDir, which keeps the queue files apart; callers overwrite single fields to make one
// setting wrong.
AnalyticsQueueSettings queueSettings(const TempDir& dir, const std::string& url) {
    AnalyticsQueueSettings s;
    s.path = dir.file("prefs.analytics-mobile.sqlite");
    s.channel = "mobile";
    s.uploadUrl = url;
    s.format = "clickhouse";
    s.user = ClickHousePeer::kUser;
    s.password = ClickHousePeer::kPassword;
    s.deviceId = "device-1";
    // Short retry intervals, so that several attempts fit into the 10 seconds the tests wait.
    s.firstRetry = std::chrono::milliseconds(100);
    s.maxRetry = std::chrono::milliseconds(400);
    return s;
}

// The last value is in milliseconds since the epoch. Its trailing 123 ms do not show in the
// whole-second time that ADownServerKeepsTheEventsQueuedUntilItIsUp reads back.
const AnalyticsEvent kLogin{
    "login", {}, {{"sign_up_method", "Android app"}}, "Trailhaul_Android", 1766660400123};

TEST(AnalyticsClickHouseFormat, TheInsertQueryIsAddedToTheAddressAndTheTableMustBeAPlainName) {
    // An address without a query gets "?query=", one that already has parameters gets "&query="
    // after them; spaces are written as plus signs.
    EXPECT_EQ(clickHouseInsertUrl("http://127.0.0.1:8123/", "trailhaul.events"),
              "http://127.0.0.1:8123/?query=INSERT+INTO+trailhaul.events+FORMAT+JSONEachRow");
    EXPECT_EQ(clickHouseInsertUrl("https://ch.example.net/?database=x", "events"),
              "https://ch.example.net/?database=x&query=INSERT+INTO+events+FORMAT+JSONEachRow");
    struct Case {
        const char* table;
        bool accepted;
    };
    // Accepted is one name or two joined by a dot, each starting with an ASCII letter or
    // underscore. The name goes into the text of the INSERT, so quotes, spaces and semicolons are
    // refused rather than escaped.
    for (const Case c : {Case{"trailhaul.events", true}, Case{"events", true}, Case{"_t1.Events_2", true},
                         Case{"", false}, Case{"a.b.c", false}, Case{"1db.events", false}, Case{"db.", false},
                         Case{"events FORMAT CSV", false}, Case{"db.events; DROP TABLE x", false},
                         Case{"`events`", false}, Case{"\xc3\xa9v", false}})
        EXPECT_EQ(analyticsTableRefusal(c.table).empty(), c.accepted) << c.table;
    // Length is limited as well: 200 letters are refused although each of them would be allowed.
    EXPECT_FALSE(analyticsTableRefusal(std::string(200, 'a')).empty());
}

// Settings that cannot work are refused at start with a line that names them; the events wait.
TEST(AnalyticsClickHouseFormat, SettingsThatCannotBeUsedAreRefusedAndTheEventsStayQueued) {
    struct Case {
        const char* format;
        const char* table;
        const char* url;
        const char* reason;
    };
    // Each case spoils one setting and leaves the other two usable, so the logged reason can come
    // only from that one.
    for (const Case c :
         {Case{"clikhouse", "trailhaul.events", "http://127.0.0.1:9/", "neither collector nor clickhouse"},
          Case{"clickhouse", "x; DROP TABLE y", "http://127.0.0.1:9/", "not a plain table"},
          Case{"clickhouse", "trailhaul.events", "http://example.net/", "only to loopback"}}) {
        TempDir dir;
        // The queue is given a reference to this, so it is declared first and destroyed after the
        // queue.
        MainThreadQueue mainThread;
        auto settings = queueSettings(dir, c.url);
        settings.format = c.format;
        settings.table = c.table;
        // The captured log is shared by the cases, so the count is compared with its value from
        // before the queue existed.
        const std::size_t before = Log::capture().count(c.reason);
        AnalyticsQueue queue(settings, mainThread);
        queue.enqueue(kLogin);
        queue.flush();
        // Exactly one more line: the refusal is logged once and not repeated for the enqueue or
        // the flush.
        EXPECT_EQ(Log::capture().count(c.reason), before + 1) << c.format << " " << c.table << " " << c.url;
        EXPECT_EQ(queue.counts().queued, 1u);
        EXPECT_EQ(queue.counts().uploaded, 0u);
    }
}

// The game's first start against the server: its login is one row with the fields the event has,
// and the password never reaches the log.
TEST(AnalyticsClickHouse, TheLoginEventOfAStartArrivesOnceWithItsFields) {
    SKIP_WITHOUT_CLICKHOUSE();
    ClickHousePeer server;
    server.start();
    server.createTable();
    TempDir dir;
    // The game runs as a separate process and is driven by console commands; its store lies in
    // dir, so it can be opened again after the exit.
    ConsoleChild game({"--store", dir.file("prefs.sqlite"), "--settings", writeSettings(dir, server.url())},
                      dir, "game");
    ASSERT_TRUE(waitFor(
        [&] {
            // The child is advanced by command, so each poll asks for one more frame before
            // looking at the table.
            game.send("frames 1");
            return server.query("SELECT count() FROM trailhaul.events") == "1\n";
        },
        20000));
    game.send("analytics queue");
    ASSERT_TRUE(game.waitForOutput("queued 0 uploaded 1", 10000)) << game.output();
    game.send("quit");
    EXPECT_EQ(game.finish(), 0);

    // Read after the game has exited, from the same store, so that the expected row holds the
    // identifier that this very game used.
    const std::string deviceId = deviceUniqueIdentifier(*PrefsStore::open(dir.file("prefs.sqlite")));
    // There is no FINAL here, so a second stored copy of the login would appear as a second row
    // and fail the comparison.
    EXPECT_EQ(
        server.query(
            "SELECT channel, name, user_id, device_id, params, user_properties FROM trailhaul.events"),
        "mobile\tlogin\tTrailhaul_Android\t" + deviceId + "\t{}\t{\"sign_up_method\":\"Android app\"}\n");
    // The time only has to lie within 300 seconds of the server's clock. The event id is 16 hex
    // digits, a dash and a number, which is 1 for the first event of a new store.
    EXPECT_EQ(
        server.query("SELECT abs(toInt64(now()) - toInt64(time)) < 300, match(event_id, '^[0-9a-f]{16}-1$') "
                     "FROM trailhaul.events"),
        "1\t1\n");
    // The operator's first question, from docs/operator/clickhouse.sql, answers one player today.
    EXPECT_EQ(server.query("SELECT uniqExact(device_id) FROM trailhaul.events FINAL WHERE name = 'login' "
                           "AND toDate(time) = today()"),
              "1\n");
    const std::string log = game.output() + readFile(dir.file("game.out.log"));
    EXPECT_EQ(log.find(ClickHousePeer::kPassword), std::string::npos);
}

// Between the game and the server: forwards each insert, and the first time the server has taken
// one, holds the answer until the test has killed the game, which thus never removes the batch.
class HoldingProxy {
public:
    // The port is bound before the thread starts, so url() is valid as soon as the constructor
    // returns.
    explicit HoldingProxy(int serverPort) : serverPort_(serverPort) {
        server_.Post("/", [this](const httplib::Request& req, httplib::Response& res) { forward(req, res); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    // The release must come first: a handler still waiting in forward() would otherwise keep the
    // server's threads, and so the join, from ending.
    ~HoldingProxy() {
        release();
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // Returns whether the server has taken an insert by the end of the wait; a timeout of 0 just
    // asks for the present state.
    bool waitUntilTaken(int timeoutMs) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return taken_; });
    }
    // Stays in force: once released, nothing is held back again.
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    std::vector<std::string> bodies() const {
        std::lock_guard lock(mutex_);
        return bodies_;
    }

private:
    // Passes one insert on and records its body whatever the answer. The first insert the server
    // accepts sets taken_ and waits for release(); later ones get the server's answer directly.
    void forward(const httplib::Request& req, httplib::Response& res) {
        httplib::Client server("127.0.0.1", serverPort_);
        httplib::Headers headers;
        if (req.has_header("Authorization"))
            headers.emplace("Authorization", req.get_header_value("Authorization"));
        // The server reads the query from the start of the body as well as from the address.
        auto answer = server.Post("/", headers, req.get_param_value("query") + "\n" + req.body, "text/plain");
        // Locked only after the server has answered, so the other methods are not blocked during
        // the transfer.
        std::unique_lock lock(mutex_);
        bodies_.push_back(req.body);
        if (answer && answer->status == 200 && !taken_) {
            taken_ = true;
            changed_.notify_all();
            // Waiting gives up the mutex, which lets waitUntilTaken() and release() in meanwhile.
            changed_.wait(lock, [&] { return released_; });
            // Even if this answer were still read, it is not a 2xx, so the sender would have to
            // keep the batch.
            res.status = 503;
            return;
        }
        // A null answer means the server was not reached, reported as 502.
        res.status = answer ? answer->status : 502;
        if (answer) res.set_content(answer->body, "text/plain");
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    const int serverPort_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool taken_ = false, released_ = false;
    std::vector<std::string> bodies_;
};

TEST(AnalyticsClickHouse, ABatchSentAgainAfterAKillBetweenTheAnswerAndTheRemovalCountsOnce) {
    SKIP_WITHOUT_CLICKHOUSE();
    ClickHousePeer server;
    server.start();
    server.createTable();
    HoldingProxy proxy(server.httpPort());
    TempDir dir;
    const std::string settings = writeSettings(dir, proxy.url());
    {
        // The inner scope ends the first game before a second one opens the same store.
        ConsoleChild game({"--store", dir.file("prefs.sqlite"), "--settings", settings}, dir, "first");
        // Up to 500 rounds of one frame and a 20 ms wait, about 10 seconds, ending as soon as the
        // server has taken the insert.
        for (int i = 0; i < 500 && !proxy.waitUntilTaken(0); ++i) {
            game.send("frames 1");
            proxy.waitUntilTaken(20);
        }
        ASSERT_TRUE(proxy.waitUntilTaken(10000)) << game.output();
        // Must come before proxy.release(): the game dies with the answer still held back, so its
        // store keeps the batch.
        game.kill9();
    }
    proxy.release();
    ASSERT_EQ(server.query("SELECT count() FROM trailhaul.events"), "1\n");
    // Parsing the whole body as one JSON value works because the first batch holds a single event,
    // one line of JSONEachRow.
    const std::string firstId = nlohmann::json::parse(proxy.bodies().at(0))["event_id"];

    // The next start sends the first login again, with its own.
    ConsoleChild game({"--store", dir.file("prefs.sqlite"), "--settings", settings}, dir, "second");
    // Two uploads are expected: the batch left by the killed game and the login of this start. The
    // output accumulates, so a match from an earlier round counts too.
    ASSERT_TRUE(waitFor(
        [&] {
            game.send("frames 1");
            game.send("analytics queue");
            return game.output().find("queued 0 uploaded 2") != std::string::npos;
        },
        20000))
        << game.output();
    game.send("quit");
    EXPECT_EQ(game.finish(), 0);
    std::size_t sentWithFirstId = 0;
    // Adds 1 for each recorded body that contains the id.
    for (const std::string& body : proxy.bodies()) sentWithFirstId += body.find(firstId) != std::string::npos;
    // Sent once by each process, which shows that the single row below comes from merging and not
    // from the batch having been sent just once.
    EXPECT_EQ(sentWithFirstId, 2u);
    // FINAL makes ClickHouse merge rows with the same sorting key while reading, so the two
    // inserts of this event count as one.
    EXPECT_EQ(server.query("SELECT count() FROM trailhaul.events FINAL WHERE event_id = '" + firstId + "'"),
              "1\n");
    EXPECT_EQ(server.query("SELECT count() FROM trailhaul.events FINAL WHERE name = 'login'"), "2\n");
}

TEST(AnalyticsClickHouse, ADownServerKeepsTheEventsQueuedUntilItIsUp) {
    SKIP_WITHOUT_CLICKHOUSE();
    ClickHousePeer server;  // not started yet
    TempDir dir;
    MainThreadQueue mainThread;
    AnalyticsQueue queue(queueSettings(dir, server.url()), mainThread);
    // Baseline for the wait below, as the captured log may already hold such lines.
    const std::size_t failedBefore = Log::capture().count("upload of 1 events failed");
    queue.enqueue(kLogin);
    // Two failures, not one, prove that the queue tried again by itself and still kept the event.
    ASSERT_TRUE(waitFor([&] { return Log::capture().count("upload of 1 events failed") >= failedBefore + 2; },
                        10000));
    EXPECT_EQ(queue.counts().queued, 1u);
    EXPECT_EQ(queue.counts().uploaded, 0u);
    server.start();
    server.createTable();
    // Nothing is enqueued or flushed again; the queue's own retry delivers the event once the
    // table exists.
    ASSERT_TRUE(waitFor([&] { return queue.counts().uploaded == 1; }, 10000));
    EXPECT_EQ(queue.counts().queued, 0u);
    EXPECT_EQ(server.query("SELECT name, device_id, time FROM trailhaul.events FINAL"),
              "login\tdevice-1\t2025-12-25 11:00:00\n");
}

// Any answer but 2xx keeps the batch for the retry; the server's reason is logged, the password not.
TEST(AnalyticsClickHouse, AnAnswerOtherThan2xxKeepsTheBatchAndLogsTheServersReason) {
    SKIP_WITHOUT_CLICKHOUSE();
    ClickHousePeer server;
    server.start();
    server.createTable();
    struct Case {
        const char* password;
        const char* table;
        const char* reason;
    };
    // The first case has a wrong password and a good table, the second the reverse, so each
    // reaches a different refusal of the server.
    for (const Case c :
         {Case{"not-the-password", "trailhaul.events", "Wrong password for user game"},
          Case{ClickHousePeer::kPassword, "trailhaul.missing", "trailhaul.missing doesn't exist"}}) {
        TempDir dir;
        MainThreadQueue mainThread;
        auto settings = queueSettings(dir, server.url());
        settings.password = c.password;
        settings.table = c.table;
        const std::size_t before = Log::capture().count(c.reason);
        AnalyticsQueue queue(settings, mainThread);
        queue.enqueue(kLogin);
        // Asks for more than before, not for exactly one more, since retries may log the same
        // reason again.
        ASSERT_TRUE(waitFor([&] { return Log::capture().count(c.reason) > before; }, 10000)) << c.reason;
        EXPECT_EQ(queue.counts().queued, 1u);
        EXPECT_EQ(queue.counts().uploaded, 0u);
    }
    // Neither case stored anything: the first was refused at the login, the second named another
    // table.
    EXPECT_EQ(server.query("SELECT count() FROM trailhaul.events"), "0\n");
    // The second case did send the real password, so this covers the failure lines of a request
    // that carried it.
    EXPECT_EQ(Log::capture().count(ClickHousePeer::kPassword), 0u);
}

}  // namespace
}  // namespace th::test
