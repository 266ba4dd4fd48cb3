#include "platform/mqtt_push_client.h"

#include <mosquitto.h>

#include <algorithm>
#include <chrono>
#include <mutex>

#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "engine/outside_input.h"
#include "engine/web_request.h"
#include "platform/blocking_http_post.h"
#include "platform/curl_global.h"

namespace th {

namespace {

bool splitBroker(const std::string& broker, std::string& host, int& port) {
    const auto colon = broker.rfind(':');
    host = broker.substr(0, colon);
    port = 1883;
    if (colon != std::string::npos) {
        try {
            port = std::stoi(broker.substr(colon + 1));
        } catch (...) {
            return false;
        }
    }
    return !host.empty() && port > 0 && port < 65536;
}

}  // namespace

MqttPushClient::MqttPushClient(MqttPushSettings settings, MainThreadQueue& mainThread,
                               std::shared_ptr<NotificationPresenter> presenter)
    : settings_(std::move(settings)), mainThread_(mainThread), presenter_(std::move(presenter)) {
    ensureCurlGlobalInit();
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
    poster_ = std::thread([this] { runPosts(); });
}

MqttPushClient::~MqttPushClient() {
    {
        std::lock_guard lock(postMutex_);
        closing_ = true;
    }
    if (network_.joinable()) {
        {
            std::lock_guard lock(networkMutex_);
            networkStopping_ = true;
        }
        networkWake_.notify_all();
        network_.join();
    }
    if (mosq_) {
        // Only this thread uses the client now, so the DISCONNECT is written at once.
        mosquitto_disconnect(mosq_);
        mosquitto_destroy(mosq_);
    }
    {
        std::lock_guard lock(requestMutex_);
        stopping_ = true;
        requests_.clear();
    }
    aborting_ = true;
    requestWake_.notify_all();
    poster_.join();
}

void MqttPushClient::post(std::function<void()> task) {
    std::lock_guard lock(postMutex_);
    if (!closing_) mainThread_.post(std::move(task));
}

void MqttPushClient::init(const std::string& appId, PushHandlers handlers) {
    handlers_ = std::move(handlers);
    appId_ = appId;
    if (!permissionReported_ && presenter_) {
        permissionReported_ = true;
        const bool allowed = presenter_->available();
        post([this, allowed] {
            if (handlers_.permission) handlers_.permission({"NotDetermined", allowed ? "Authorized" : "Denied"});
        });
    }
    if (mosq_) return;  // a repeated start-up keeps the one connection
    std::string host;
    int port = 0;
    if (settings_.broker.empty()) {
        Log::info("push: no broker configured; the device is not registered");
        return;
    }
    if (!splitBroker(settings_.broker, host, port) || settings_.userId.empty()) {
        Log::error("push: cannot use broker '" + settings_.broker + "'");
        return;
    }
    // A fixed client id and no clean session: the broker keeps the subscription and what is sent
    // while the game is closed.
    const std::string clientId = "trailhaul-" + settings_.userId;
    mosq_ = mosquitto_new(clientId.c_str(), false, this);
    if (!mosq_) {
        Log::error("push: cannot create the MQTT client");
        return;
    }
    mosquitto_username_pw_set(mosq_, appId.c_str(), nullptr);
    // Plain MQTT only on this machine; any other broker is reached over TLS with its
    // certificate checked against the system's CAs, so notifications cannot be forged on the way.
    // Plain MQTT only to this machine (the web requests' loopback rule); elsewhere TLS.
    if (!isLoopbackHost(host)) {
        if (mosquitto_tls_set(mosq_, nullptr, "/etc/ssl/certs", nullptr, nullptr, nullptr) != MOSQ_ERR_SUCCESS ||
            mosquitto_tls_opts_set(mosq_, 1, nullptr, nullptr) != MOSQ_ERR_SUCCESS) {
            Log::error("push: cannot set up TLS for broker " + settings_.broker);
            return;
        }
    }
    mosquitto_connect_callback_set(mosq_, &MqttPushClient::onConnect);
    mosquitto_subscribe_callback_set(mosq_, &MqttPushClient::onSubscribe);
    mosquitto_message_callback_set(mosq_, &MqttPushClient::onMessage);
    mosquitto_disconnect_callback_set(mosq_, &MqttPushClient::onDisconnect);
    token_ = clientId;
    const int rc = mosquitto_connect_async(mosq_, host.c_str(), port, 60);
    if (verbose_) Log::info("push: connecting to " + settings_.broker + " as " + clientId);
    if (rc != MOSQ_ERR_SUCCESS) Log::warning(std::string("push: connect: ") + mosquitto_strerror(rc) + "; retrying");
    // From here on only the network thread uses mosq_, until the destructor has joined it.
    network_ = std::thread([this] { runNetwork(); });
}

void MqttPushClient::runNetwork() {
    int delaySeconds = 1;
    while (true) {
        {
            std::lock_guard lock(networkMutex_);
            if (networkStopping_) return;
        }
        // At most 100 ms in the library's select, so a stop is seen soon.
        if (mosquitto_loop(mosq_, 100, 1) == MOSQ_ERR_SUCCESS) continue;
        // No connection (lost, refused or never made): try again after 1 s, doubling up to 30 s,
        // from 1 s again once the broker has accepted a connection.
        if (connected_.exchange(false)) delaySeconds = 1;
        {
            std::unique_lock lock(networkMutex_);
            if (networkWake_.wait_for(lock, std::chrono::seconds(delaySeconds), [&] { return networkStopping_; }))
                return;
        }
        delaySeconds = std::min(delaySeconds * 2, 30);
        mosquitto_reconnect_async(mosq_);
    }
}

void MqttPushClient::onConnect(mosquitto* m, void* self, int rc) {
    auto* client = static_cast<MqttPushClient*>(self);
    if (rc != 0) {
        client->post([rc] { Log::warning(std::string("push: broker refused: ") + mosquitto_connack_string(rc)); });
        return;
    }
    client->connected_ = true;
    const std::string topic = client->topic();
    mosquitto_subscribe(m, nullptr, topic.c_str(), 1);
}

void MqttPushClient::onSubscribe(mosquitto*, void* self, int, int count, const int* granted) {
    auto* client = static_cast<MqttPushClient*>(self);
    const bool ok = count > 0 && granted[0] <= 2;
    client->post([client, ok] {
        if (!ok) {
            Log::warning("push: subscription refused by the broker");
            return;
        }
        const bool changed = !client->registered_;
        client->registered_ = true;
        if (changed && client->handlers_.subscription)
            client->handlers_.subscription({client->settings_.userId, true});
    });
}

void MqttPushClient::onDisconnect(mosquitto*, void* self, int rc) {
    auto* client = static_cast<MqttPushClient*>(self);
    if (rc != 0) client->post([rc] { Log::warning(std::string("push: connection lost: ") + mosquitto_strerror(rc)); });
}

// Runs on the network thread: the message is checked and parsed here, and only the notification
// (or one line saying why there is none) goes to the main thread, so no frame parses pushed bytes.
void MqttPushClient::onMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto* client = static_cast<MqttPushClient*>(self);
    const auto size = std::size_t(std::max(0, message->payloadlen));
    std::string why;
    std::optional<PushNotification> notification;
    if (size > outside::kMaxPushMessageBytes)
        why = "larger than " + std::to_string(outside::kMaxPushMessageBytes) + " bytes (" + std::to_string(size) + ")";
    else
        notification = parsePushMessage(std::string(static_cast<const char*>(message->payload), size), &why);
    if (!notification) {
        client->post([why = std::move(why)] { Log::warning("push: a message that is not a notification was ignored: " + why); });
        return;
    }
    notification->actionId.reset();  // arriving is not opening
    client->post([client, n = std::move(*notification)] { client->deliverReceived(n); });
}

void MqttPushClient::deliverReceived(const PushNotification& notification) {
    if (handlers_.received) handlers_.received(notification);
    // Shown in the system's notification area, in the foreground too; opening it is the
    // "opened" path.
    if (presenter_ && inFocusSystem_) {
        presenter_->show(notification, [this](const PushNotification& opened) {
            post([this, opened] { deliverOpened(opened); });
        });
    }
}

void MqttPushClient::deliverOpened(const PushNotification& notification) {
    if (handlers_.opened) handlers_.opened(notification);
}

PushClient::State MqttPushClient::state() const { return {registered_, settings_.userId}; }

void MqttPushClient::idsAvailable(std::function<void(const PushIds&)> done) {
    PushIds ids{settings_.userId, registered_ ? std::optional<std::string>(token_) : std::nullopt};
    post([done = std::move(done), ids] { done(ids); });
}

void MqttPushClient::postNotification(const std::string& requestJson, std::function<void(const std::string&)> success,
                                      std::function<void(const std::string&)> failure) {
    {
        std::lock_guard lock(requestMutex_);
        requests_.push_back({requestJson, std::move(success), std::move(failure)});
    }
    requestWake_.notify_one();
}

void MqttPushClient::runPosts() {
    for (;;) {
        Request request;
        {
            std::unique_lock lock(requestMutex_);
            requestWake_.wait(lock, [&] { return stopping_ || !requests_.empty(); });
            if (stopping_) return;
            request = std::move(requests_.front());
            requests_.pop_front();
        }
        std::string answer, error;
        if (settings_.apiUrl.empty()) {
            error = "no push API address configured";
        } else if (std::string refusal = webAddressRefusal(settings_.apiUrl); !refusal.empty()) {
            error = refusal;
        } else {
            BlockingPostReply reply = blockingHttpPost(settings_.apiUrl, "application/json", request.body,
                                                       settings_.httpTimeoutSeconds, aborting_, true);
            error = std::move(reply.error);
            answer = std::move(reply.answer);
        }
        if (error.empty())
            post([cb = std::move(request.success), answer] { if (cb) cb(answer); });
        else
            post([cb = std::move(request.failure), answer = error + (answer.empty() ? "" : ": " + answer)] {
                if (cb) cb(answer);
            });
    }
}

}  // namespace th
