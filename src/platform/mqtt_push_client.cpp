#include "platform/mqtt_push_client.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "engine/outside_input.h"
#include "engine/online_module.h"
#include "engine/web_address.h"
#include "platform/blocking_http_post.h"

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
    // Only this thread uses the client now, so the DISCONNECT is written at once.
    session_.reset();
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
        // Asked on the poster thread: a desktop presenter may first have to load its library.
        {
            std::lock_guard lock(requestMutex_);
            Request ask;
            ask.askPermission = true;
            requests_.push_back(std::move(ask));
        }
        requestWake_.notify_one();
    }
    if (network_.joinable()) return;  // a repeated start-up keeps the one connection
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
    sessionSettings_.clientId = "trailhaul-" + settings_.userId;
    sessionSettings_.username = appId;
    sessionSettings_.host = host;
    sessionSettings_.port = port;
    // Plain MQTT only to this machine (the web requests' loopback rule); any other broker is
    // reached over TLS with its certificate checked against the system's CAs, so notifications
    // cannot be forged on the way.
    sessionSettings_.tls = !isLoopbackHost(host);
    sessionSettings_.keepAliveSeconds = 60;
    token_ = sessionSettings_.clientId;
    // The network thread loads the online module, makes the client and runs its loop.
    network_ = std::thread([this, verbose = verbose_] { runNetwork(verbose); });
}

MqttSessionEvents MqttPushClient::sessionEvents() {
    MqttSessionEvents events;
    events.connected = [this](int code, const std::string& reason) {
        if (code != 0) {
            post([reason] { Log::warning("push: broker refused: " + reason); });
            return;
        }
        connected_ = true;
        session_->subscribe(topic(), 1);
    };
    events.subscribed = [this](bool ok) {
        post([this, ok] {
            if (!ok) {
                Log::warning("push: subscription refused by the broker");
                return;
            }
            const bool changed = !registered_;
            registered_ = true;
            if (changed && handlers_.subscription) handlers_.subscription({settings_.userId, true});
        });
    };
    events.message = [this](std::string_view payload) { onMessage(payload); };
    events.disconnected = [this](int code, const std::string& reason) {
        if (code != 0) post([reason] { Log::warning("push: connection lost: " + reason); });
    };
    return events;
}

void MqttPushClient::runNetwork(bool verbose) {
    const OnlineApi* online = loadOnlineModule();
    if (!online) {
        post([] { Log::warning("push: the device is not registered: online services are off"); });
        return;
    }
    std::string error;
    session_ = online->openMqttSession(sessionSettings_, sessionEvents(), error);
    if (!session_) {
        post([error] { Log::error("push: " + error); });
        return;
    }
    const std::string refused = session_->connect();
    const std::string broker = settings_.broker, clientId = sessionSettings_.clientId;
    post([verbose, refused, broker, clientId] {
        if (verbose) Log::info("push: connecting to " + broker + " as " + clientId);
        if (!refused.empty()) Log::warning("push: connect: " + refused + "; retrying");
    });
    int delaySeconds = 1;
    while (true) {
        {
            std::lock_guard lock(networkMutex_);
            if (networkStopping_) return;
        }
        // At most 100 ms in the library's select, so a stop is seen soon.
        if (session_->loop(100)) continue;
        // No connection (lost, refused or never made): try again after 1 s, doubling up to 30 s,
        // from 1 s again once the broker has accepted a connection.
        if (connected_.exchange(false)) delaySeconds = 1;
        {
            std::unique_lock lock(networkMutex_);
            if (networkWake_.wait_for(lock, std::chrono::seconds(delaySeconds), [&] { return networkStopping_; }))
                return;
        }
        delaySeconds = std::min(delaySeconds * 2, 30);
        session_->reconnect();
    }
}

// Runs on the network thread: the message is checked and parsed here, and only the notification
// (or one line saying why there is none) goes to the main thread, so no frame parses pushed bytes.
void MqttPushClient::onMessage(std::string_view payload) {
    const std::size_t size = payload.size();
    std::string why;
    std::optional<PushNotification> notification;
    if (size > outside::kMaxPushMessageBytes)
        why = "larger than " + std::to_string(outside::kMaxPushMessageBytes) + " bytes (" + std::to_string(size) + ")";
    else
        notification = parsePushMessage(std::string(payload), &why);
    if (!notification) {
        post([why = std::move(why)] { Log::warning("push: a message that is not a notification was ignored: " + why); });
        return;
    }
    notification->actionId.reset();  // arriving is not opening
    post([this, n = std::move(*notification)] { deliverReceived(n); });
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
        requests_.push_back({false, requestJson, std::move(success), std::move(failure)});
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
        if (request.askPermission) {
            const bool allowed = presenter_->available();
            post([this, allowed] {
                if (handlers_.permission) handlers_.permission({"NotDetermined", allowed ? "Authorized" : "Denied"});
            });
            continue;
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
