// The dev server's engagement routes: an analytics collector that keeps the uploaded batches, and
// a push API that publishes a posted notification to the devices' MQTT topics at its send time.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace th::devserver {

struct EngagementOptions {
    std::string pushBroker;  // host:port of the MQTT broker; empty: the push API answers 503
    std::string pushTopicPrefix = "trailhaul/push/";
};

class EngagementRoutes {
public:
    // waitFor(seconds) sleeps that long or until the server stops; false when it stopped.
    EngagementRoutes(EngagementOptions options, std::function<bool(double)> waitFor);
    ~EngagementRoutes();
    // POST /analytics (JSON lines), GET /analytics, POST /push/notifications.
    void install(httplib::Server& server);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// "Thursday, 24 December 2026 14:30:05" (UTC) as Unix seconds; -1 when it does not parse.
long long parseUniversalFullDateTime(const std::string& text);

}  // namespace th::devserver
