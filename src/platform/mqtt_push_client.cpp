#include "platform/mqtt_push_client.h"

#include <curl/curl.h>
#include <mosquitto.h>

#include <mutex>

#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "engine/web_request.h"
#include "platform/curl_global.h"

namespace th {

namespace {

std::size_t keepAnswer(char* data, std::size_t size, std::size_t count, void* user) {
    auto* answer = static_cast<std::string*>(user);
    if (answer->size() < (64u << 10)) answer->append(data, size * count);
    return size * count;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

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

bool brokerIsLoopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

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
    if (mosq_) {
        mosquitto_disconnect(mosq_);
        mosquitto_loop_stop(mosq_, true);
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
    if (!brokerIsLoopback(host)) {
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
    mosquitto_reconnect_delay_set(mosq_, 1, 30, true);
    token_ = clientId;
    if (mosquitto_loop_start(mosq_) != MOSQ_ERR_SUCCESS) {
        Log::error("push: cannot start the MQTT client thread");
        return;
    }
    const int rc = mosquitto_connect_async(mosq_, host.c_str(), port, 60);
    if (verbose_) Log::info("push: connecting to " + settings_.broker + " as " + clientId);
    if (rc != MOSQ_ERR_SUCCESS) Log::warning(std::string("push: connect: ") + mosquitto_strerror(rc) + "; retrying");
}

void MqttPushClient::onConnect(mosquitto* m, void* self, int rc) {
    auto* client = static_cast<MqttPushClient*>(self);
    if (rc != 0) {
        client->post([rc] { Log::warning(std::string("push: broker refused: ") + mosquitto_connack_string(rc)); });
        return;
    }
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

void MqttPushClient::onMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto* client = static_cast<MqttPushClient*>(self);
    std::string text(static_cast<const char*>(message->payload), std::size_t(message->payloadlen));
    client->post([client, text = std::move(text)] {
        auto notification = parsePushMessage(text);
        if (!notification) {
            Log::warning("push: a message that is not a notification was ignored");
            return;
        }
        notification->actionId.reset();  // arriving is not opening
        client->deliverReceived(*notification);
    });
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
        long status = 0;
        if (settings_.apiUrl.empty()) {
            error = "no push API address configured";
        } else if (std::string refusal = webAddressRefusal(settings_.apiUrl); !refusal.empty()) {
            error = refusal;
        } else {
            CURL* curl = curl_easy_init();
            curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
            const long timeoutMs = long(settings_.httpTimeoutSeconds * 1000);
            curl_easy_setopt(curl, CURLOPT_URL, settings_.apiUrl.c_str());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
            curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keepAnswer);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
            curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
            curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
            curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
            curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &aborting_);
            curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
            const CURLcode code = curl_easy_perform(curl);
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            curl_slist_free_all(headers);
            curl_easy_cleanup(curl);
            if (code != CURLE_OK) error = curl_easy_strerror(code);
            else if (status < 200 || status >= 300) error = "HTTP " + std::to_string(status);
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
