// Push notifications shown through the desktop's notification service: a private session bus and
// a small notification server that clicks the notification or its "Open" action.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/libnotify_presenter.h"
#include "services/peer_process.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

// One bus per process: the D-Bus connection libnotify opens is kept for the process.
TEST(LibnotifyPresenter, ShownWithAnOpenActionAndAClickOrTheActionOpensIt) {
    // One round of the test: the action the server is told to invoke, and the id expected back. A
    // plain click is "default" and must arrive as no id at all, while "open" arrives under its own
    // name.
    struct Click {
        const char* action;                   // what the server invokes
        std::optional<std::string> actionId;  // what the opened notification carries
    };
    const std::vector<Click> clicks = {{"default", std::nullopt}, {"open", std::string("open")}};
    // Declared before the peers, so it is destroyed after them and their sockets and logs have a
    // folder until they stop.
    TempDir dir;
    const std::string address = "unix:path=" + dir.file("bus");
    PeerProcess bus({"/usr/bin/dbus-daemon", "--session", "--nofork", "--address=" + address}, dir.file("bus.log"));
    // The bus is ready to be tried once its socket file exists; waits up to 500 * 10 ms = 5 s.
    for (int i = 0; i < 500 && !std::filesystem::exists(dir.file("bus")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(dir.file("bus")));
    // Must come before the notification server starts, which inherits the environment, and before
    // the presenter opens its connection. Otherwise both would look for the desktop's own bus.
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    std::vector<std::string> server{"/usr/bin/python3", std::string(TRAILHAUL_SOURCE_DIR) + "/tests/services/notification_server.py",
                                    dir.file("shown.jsonl")};
    // The actions follow the output file in the order of clicks, which is what lets opened[i] be
    // compared with clicks[i] below.
    for (const Click& c : clicks) server.push_back(c.action);
    PeerProcess notifications(server, dir.file("server.log"));
    ASSERT_FALSE(waitForLine(dir.file("server.log"), "ready ", 10000).empty());

    // Both outlive the presenter, because the callback holds references to them. The lock is
    // needed as the callback can run while this thread polls the size.
    std::mutex mutex;
    std::vector<PushNotification> opened;
    {
        LibnotifyPresenter presenter("Trailhaul");
        ASSERT_TRUE(presenter.available());
        for (std::size_t i = 0; i < clicks.size(); ++i) {
            PushNotification n;
            n.body = "Offer " + std::to_string(i);
            n.additionalData = R"({"veldownload":"com.maker.rally_500_Rally"})";
            presenter.show(n, [&](const PushNotification& o) {
                std::lock_guard lock(mutex);
                opened.push_back(o);
            });
            // Waits up to 250 * 20 ms = 5 s for this round's answer before showing the next, so
            // the order stays that of clicks. A timeout is not reported here; the size check after
            // the loop catches it.
            for (int wait = 0; wait < 250; ++wait) {
                {
                    std::lock_guard lock(mutex);
                    if (opened.size() > i) break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }
    std::ifstream in(dir.file("shown.jsonl"));
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    const auto shown = nlohmann::json::parse(line);
    EXPECT_EQ(shown["summary"], "Trailhaul");
    EXPECT_EQ(shown["body"], "Offer 0");
    // A flat list of id and label pairs: "default" labelled "Open", then "open" labelled "Open".
    EXPECT_EQ(shown["actions"], (nlohmann::json{"default", "Open", "open", "Open"}));
    std::lock_guard lock(mutex);
    ASSERT_EQ(opened.size(), clicks.size());
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        SCOPED_TRACE(clicks[i].action);
        EXPECT_EQ(opened[i].body, "Offer " + std::to_string(i));
        EXPECT_EQ(opened[i].additionalData, R"({"veldownload":"com.maker.rally_500_Rally"})");
        EXPECT_EQ(opened[i].actionId, clicks[i].actionId);
    }
}

}  // namespace
}  // namespace th::test
