// One MQTT client connection as the push client drives it: made by the online module (libmosquitto),
// used from one thread at a time (the push client's network thread).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace th {

struct MqttSessionSettings {
    std::string clientId;  // fixed, with a persistent session (no clean start)
    std::string username;
    std::string host;
    int port = 1883;
    bool tls = false;  // over TLS, the broker's certificate checked against the system's CAs
    int keepAliveSeconds = 60;
};

// Called on the thread inside MqttSession::loop.
struct MqttSessionEvents {
    std::function<void(int code, const std::string& reason)> connected;  // code 0: accepted
    std::function<void(bool granted)> subscribed;
    std::function<void(std::string_view payload)> message;
    std::function<void(int code, const std::string& reason)> disconnected;  // code 0: asked for
};

class MqttSession {
public:
    virtual ~MqttSession() = default;  // disconnects and frees the client
    // Starts connecting; empty, or why it could not start (it is tried again by reconnect()).
    virtual std::string connect() = 0;
    // One pass of the network loop, waiting at most timeoutMs; false when there is no connection.
    virtual bool loop(int timeoutMs) = 0;
    virtual void reconnect() = 0;
    virtual void subscribe(const std::string& topic, int qos) = 0;
};

}  // namespace th
