/*
 * Collects analytics events in memory and publishes push notifications over MQTT. The constructor
 * sets up the broker client if a broker is named, and install adds the routes, whose handlers
 * share one State. An analytics batch is checked as a whole and then stored without repeats. A
 * push request is checked, answered at once and handed to its own thread, which waits for the send
 * time and then publishes. The waitFor callback must be made to return false before destruction,
 * or the destructor waits for each pending send time.
 */
#include "devserver/engagement_routes.h"

#include <httplib.h>
#include <mosquitto.h>

#include <ctime>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace th::devserver {

using Json = nlohmann::json;

long long parseUniversalFullDateTime(const std::string& text) {
    std::tm tm{};
    const char* end = strptime(text.c_str(), "%A, %d %B %Y %H:%M:%S", &tm);
    // The format must use up the whole text, so a trailing "GMT" is refused.
    if (!end || *end != '\0') return -1;
    // timegm reads the fields as UTC, where mktime would apply the local time zone.
    return static_cast<long long>(timegm(&tm));
}

struct EngagementRoutes::State {
    EngagementOptions options;
    std::function<bool(double)> waitFor;
    // Guards the events, their ids, the sender list and both counters. The options, waitFor and
    // mqtt are set in the constructor and need no lock afterwards.
    std::mutex mutex;
    std::vector<std::string> events;  // the accepted analytics lines, in arrival order
    std::set<std::string> eventIds;   // a batch sent again after a crash is taken once
    // Stays null when no broker is named; the push route and the destructor both test for that.
    mosquitto* mqtt = nullptr;
    std::vector<std::thread> senders;
    int sent = 0;
    int duplicates = 0;
};

EngagementRoutes::EngagementRoutes(EngagementOptions options, std::function<bool(double)> waitFor)
    : state_(std::make_unique<State>()) {
    state_->options = std::move(options);
    state_->waitFor = std::move(waitFor);
    if (state_->options.pushBroker.empty()) return;
    mosquitto_lib_init();
    // "box:1900" gives host box and port 1900. Without a colon, npos makes the substr take the
    // whole text as host, and the port falls back to 1883, the usual one for MQTT.
    const auto colon = state_->options.pushBroker.rfind(':');
    const std::string host = state_->options.pushBroker.substr(0, colon);
    const int port = colon == std::string::npos ? 1883 : std::atoi(state_->options.pushBroker.c_str() + colon + 1);
    state_->mqtt = mosquitto_new(nullptr, true, nullptr);
    mosquitto_reconnect_delay_set(state_->mqtt, 1, 10, true);
    // Starts the library's own network thread, which carries the connection and the publishes, so
    // neither the constructor nor a sender runs a network loop.
    mosquitto_loop_start(state_->mqtt);
    if (mosquitto_connect_async(state_->mqtt, host.c_str(), port, 60) != MOSQ_ERR_SUCCESS)
        std::cerr << "push: cannot reach the broker " << state_->options.pushBroker << "; retrying\n";
}

EngagementRoutes::~EngagementRoutes() {
    // The senders use the client and the State, so they must end before either is torn down.
    for (auto& t : state_->senders) t.join();
    if (state_->mqtt) {
        mosquitto_disconnect(state_->mqtt);
        mosquitto_loop_stop(state_->mqtt, true);
        mosquitto_destroy(state_->mqtt);
    }
}

void EngagementRoutes::install(httplib::Server& server) {
    // The handlers keep this plain pointer, so the server must not handle requests after this
    // object is destroyed.
    State* state = state_.get();
    server.Post("/analytics", [state](const httplib::Request& req, httplib::Response& res) {
        std::istringstream lines(req.body);
        int accepted = 0, duplicates = 0;
        // Lines are gathered here and stored only after all have passed, so one bad line refuses
        // the batch and leaves nothing half stored.
        std::vector<std::string> batch;
        for (std::string line; std::getline(lines, line);) {
            if (line.empty()) continue;
            const Json event = Json::parse(line, nullptr, false);
            if (!event.is_object() || !event.contains("eventId") || !event["eventId"].is_string() ||
                !event.contains("name")) {
                res.status = 400;
                res.set_content(Json{{"error", "each line must be a JSON event with eventId and name"}}.dump(),
                                "application/json");
                return;
            }
            batch.push_back(line);
        }
        std::lock_guard lock(state->mutex);
        for (const std::string& line : batch) {
            // insert reports false for an id already known, including one from earlier in the same
            // batch: ids a, b, a sent to an empty store give 2 accepted and 1 duplicate.
            if (state->eventIds.insert(Json::parse(line)["eventId"].get<std::string>()).second) {
                state->events.push_back(line);
                ++accepted;
            } else {
                ++duplicates;
                // The local count goes into this reply; this one runs on over all batches and is
                // reported by GET /analytics.
                ++state->duplicates;
            }
        }
        res.set_content(Json{{"accepted", accepted}, {"duplicates", duplicates}}.dump(), "application/json");
    });
    server.Get("/analytics", [state](const httplib::Request&, httplib::Response& res) {
        std::string body;
        std::lock_guard lock(state->mutex);
        for (const std::string& line : state->events) body += line + "\n";
        res.set_header("X-Duplicates", std::to_string(state->duplicates));
        res.set_content(body, "application/x-ndjson");
    });
    server.Post("/push/notifications", [state](const httplib::Request& req, httplib::Response& res) {
        auto refuse = [&](int status, const std::string& why) {
            res.status = status;
            res.set_content(Json{{"errors", {why}}}.dump(), "application/json");
        };
        if (!state->mqtt) return refuse(503, "no push broker");
        const Json request = Json::parse(req.body, nullptr, false);
        if (!request.is_object()) return refuse(400, "expected a JSON object");
        const auto contents = request.find("contents");
        const auto players = request.find("include_player_ids");
        if (contents == request.end() || !contents->is_object() || !contents->contains("en") ||
            !(*contents)["en"].is_string())
            return refuse(400, "contents.en missing");
        if (players == request.end() || !players->is_array() || players->empty())
            return refuse(400, "include_player_ids missing");
        // Without send_after the send time is now. The delay is then not above zero, as for a time
        // in the past, and the sender publishes without waiting.
        long long sendAt = std::time(nullptr);
        if (auto after = request.find("send_after"); after != request.end()) {
            if (!after->is_string() || (sendAt = parseUniversalFullDateTime(after->get<std::string>())) < 0)
                return refuse(400, "send_after does not parse");
        }
        Json message = {{"body", (*contents)["en"]}};
        if (auto data = request.find("data"); data != request.end() && data->is_object()) message["additionalData"] = *data;
        std::vector<std::string> topics;
        for (const Json& id : *players) {
            // Checked before a thread is started, so one bad id refuses the request and no device
            // gets a message.
            if (!id.is_string() || id.get<std::string>().empty()) return refuse(400, "bad player id");
            topics.push_back(state->options.pushTopicPrefix + id.get<std::string>());
        }
        const double delay = double(sendAt - std::time(nullptr));
        std::lock_guard lock(state->mutex);
        const int id = ++state->sent;
        // The thread outlives the request, so topics and payload are copied into it. It stays in
        // senders until the destructor joins it.
        state->senders.emplace_back([state, topics, payload = message.dump(), delay] {
            // False means the server is stopping: a notification still waiting is dropped, not
            // sent early.
            if (delay > 0 && !state->waitFor(delay)) return;
            // Sent with quality of service 1 and not retained, so the broker does not keep it for
            // later subscribers.
            for (const std::string& topic : topics)
                mosquitto_publish(state->mqtt, nullptr, topic.c_str(), int(payload.size()), payload.data(), 1, false);
            std::cerr << "push: published to " << topics.size() << " device(s)\n";
        });
        // Sent before anything is published: recipients counts the ids in the request, not
        // deliveries.
        res.set_content(Json{{"id", "notification-" + std::to_string(id)}, {"recipients", topics.size()}}.dump(),
                        "application/json");
    });
}

}  // namespace th::devserver
