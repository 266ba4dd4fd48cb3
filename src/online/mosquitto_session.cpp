/*
 * Adapts libmosquitto's C callbacks to the std::function events of one broker session.
 * openMosquittoSession creates the client and registers the static callbacks, which find their
 * object through the pointer handed to mosquitto_new. From then on the caller drives it: connect()
 * starts the connection, and repeated loop() calls carry the traffic and raise the events on the
 * calling thread.
 */
#include "online/mosquitto_session.h"

#include <mosquitto.h>

#include <mutex>

namespace th::online {

namespace {

class MosquittoSession : public MqttSession {
public:
    MosquittoSession(MqttSessionSettings settings, MqttSessionEvents events)
        : settings_(std::move(settings)), events_(std::move(events)) {}
    ~MosquittoSession() override {
        // Null when open() could not create the client; after a failed TLS setup there is still a
        // client to free.
        if (!mosq_) return;
        // Only this thread uses the client now, so the DISCONNECT is written at once.
        mosquitto_disconnect(mosq_);
        mosquitto_destroy(mosq_);
    }

    std::string open() {
        // Clean session is false, so the broker keeps this client id's subscriptions between
        // connections. The this pointer comes back as self in the callbacks, so the object must
        // stay at one address.
        mosq_ = mosquitto_new(settings_.clientId.c_str(), false, this);
        if (!mosq_) return "cannot create the MQTT client";
        mosquitto_username_pw_set(mosq_, settings_.username.c_str(), nullptr);
        if (settings_.tls) {
            if (mosquitto_tls_set(mosq_, nullptr, "/etc/ssl/certs", nullptr, nullptr, nullptr) != MOSQ_ERR_SUCCESS ||
                mosquitto_tls_opts_set(mosq_, 1, nullptr, nullptr) != MOSQ_ERR_SUCCESS)
                return "cannot set up TLS for broker " + settings_.host + ":" + std::to_string(settings_.port);
        }
        mosquitto_connect_callback_set(mosq_, &MosquittoSession::onConnect);
        mosquitto_subscribe_callback_set(mosq_, &MosquittoSession::onSubscribe);
        mosquitto_message_callback_set(mosq_, &MosquittoSession::onMessage);
        mosquitto_disconnect_callback_set(mosq_, &MosquittoSession::onDisconnect);
        return {};
    }

    std::string connect() override {
        // Success means only that the attempt has begun; the broker's answer arrives through
        // onConnect during loop().
        const int rc = mosquitto_connect_async(mosq_, settings_.host.c_str(), settings_.port, settings_.keepAliveSeconds);
        return rc == MOSQ_ERR_SUCCESS ? std::string() : std::string(mosquitto_strerror(rc));
    }
    bool loop(int timeoutMs) override { return mosquitto_loop(mosq_, timeoutMs, 1) == MOSQ_ERR_SUCCESS; }
    // Uses the host and port of the earlier connect(), which must therefore come first.
    void reconnect() override { mosquitto_reconnect_async(mosq_); }
    void subscribe(const std::string& topic, int qos) override { mosquitto_subscribe(mosq_, nullptr, topic.c_str(), qos); }

private:
    static void onConnect(mosquitto*, void* self, int rc) {
        auto* s = static_cast<MosquittoSession*>(self);
        if (s->events_.connected) s->events_.connected(rc, rc == 0 ? std::string() : mosquitto_connack_string(rc));
    }
    static void onSubscribe(mosquitto*, void* self, int, int count, const int* granted) {
        auto* s = static_cast<MosquittoSession*>(self);
        // subscribe() sends one topic, so one entry is read. A granted QoS of 0 to 2 is success;
        // MQTT's failure code 128 gives false.
        if (s->events_.subscribed) s->events_.subscribed(count > 0 && granted[0] <= 2);
    }
    static void onMessage(mosquitto*, void* self, const mosquitto_message* message) {
        auto* s = static_cast<MosquittoSession*>(self);
        // The payload has a length and no promised terminator. The view is valid only during the
        // callback, because the library frees the message afterwards.
        const std::size_t size = message->payloadlen > 0 ? std::size_t(message->payloadlen) : 0;
        if (s->events_.message)
            s->events_.message(std::string_view(size ? static_cast<const char*>(message->payload) : "", size));
    }
    static void onDisconnect(mosquitto*, void* self, int rc) {
        auto* s = static_cast<MosquittoSession*>(self);
        if (s->events_.disconnected) s->events_.disconnected(rc, rc == 0 ? std::string() : mosquitto_strerror(rc));
    }

    const MqttSessionSettings settings_;
    const MqttSessionEvents events_;
    mosquitto* mosq_ = nullptr;
};

}  // namespace

std::unique_ptr<MqttSession> openMosquittoSession(const MqttSessionSettings& settings, MqttSessionEvents events,
                                                  std::string& error) {
    static std::once_flag once;
    // Library initialisation must precede any client and is not thread-safe, hence the once flag.
    std::call_once(once, [] { mosquitto_lib_init(); });
    auto session = std::make_unique<MosquittoSession>(settings, std::move(events));
    error = session->open();
    if (!error.empty()) return nullptr;
    return session;
}

}  // namespace th::online
