// Push over MQTT (libmosquitto, in the online module, loaded on the network thread): a persistent session subscribed at QoS 1 to this device's topic,
// so notifications sent while the game was closed arrive at the next start. Test notifications
// and other requests go to the push API over HTTP from a worker thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/mqtt_session.h"
#include "platform/notification_presenter.h"
#include "platform/push_client.h"

namespace th {

class MainThreadQueue;

struct MqttPushSettings {
    std::string broker;   // host:port; empty: the client never registers
    std::string apiUrl;   // the push API's address for posted requests
    std::string userId;   // this device's push user id
    std::string topicPrefix = "trailhaul/push/";  // the device's topic is prefix + user id
    double httpTimeoutSeconds = 15;
};

class MqttPushClient : public PushClient {
public:
    MqttPushClient(MqttPushSettings settings, MainThreadQueue& mainThread,
                   std::shared_ptr<NotificationPresenter> presenter);
    ~MqttPushClient() override;

    void setLogLevel(bool verbose) override { verbose_ = verbose; }
    void init(const std::string& appId, PushHandlers handlers) override;
    void setInFocusDisplaySystem(bool system) override { inFocusSystem_ = system; }
    State state() const override;
    void idsAvailable(std::function<void(const PushIds&)> done) override;
    void postNotification(const std::string& requestJson, std::function<void(const std::string&)> success,
                          std::function<void(const std::string&)> failure) override;
    void deliverReceived(const PushNotification& notification) override;
    void deliverOpened(const PushNotification& notification) override;

    std::string topic() const { return settings_.topicPrefix + settings_.userId; }

private:
    MqttSessionEvents sessionEvents();
    void onMessage(std::string_view payload);
    void post(std::function<void()> task);
    void runPosts();
    void runNetwork(bool verbose);

    const MqttPushSettings settings_;
    MainThreadQueue& mainThread_;
    std::shared_ptr<NotificationPresenter> presenter_;
    // Read and written on the main thread only.
    PushHandlers handlers_;
    bool verbose_ = false;
    bool inFocusSystem_ = true;
    bool permissionReported_ = false;
    std::string appId_;
    bool registered_ = false;  // subscribed on the broker: the device has a push token
    std::string token_;

    // Made on the network thread, which loads the online module first, and used only there until
    // the destructor has joined it.
    std::unique_ptr<MqttSession> session_;
    MqttSessionSettings sessionSettings_;  // written by init before the network thread starts
    // The MQTT connection is driven by a thread of ours, not libmosquitto's own: stopping that
    // one on a connection that never came up means cancelling it, which can leave the library's
    // mutexes locked as the client is destroyed. Ours stops at the flag, within one loop pass.
    std::thread network_;
    std::mutex networkMutex_;
    std::condition_variable networkWake_;
    bool networkStopping_ = false;
    std::atomic<bool> connected_{false};  // set on the network thread when the broker accepts
    // Posting to the main thread stops here once the client is being destroyed.
    std::mutex postMutex_;
    bool closing_ = false;

    struct Request {
        bool askPermission = false;  // asks the presenter (which may load the module), not the API
        std::string body;
        std::function<void(const std::string&)> success, failure;
    };
    std::mutex requestMutex_;
    std::condition_variable requestWake_;
    std::deque<Request> requests_;
    bool stopping_ = false;
    std::atomic<bool> aborting_{false};
    std::thread poster_;
};

}  // namespace th
