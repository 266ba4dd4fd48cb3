// The push-notification client: registers the device with a push service, delivers arriving and
// opened notifications to handlers on the main thread, and posts requests to the service's API.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace th {

// A notification as the client hands it over. The message on the wire is JSON
// {"body":"...","additionalData":{...},"actionId":"..."}.
struct PushNotification {
    std::string body;
    std::string displayType = "Notification";
    std::optional<std::string> additionalData;  // a JSON object as text; absent when not sent
    std::optional<std::string> actionId;        // the pressed action button; absent for a tap
};

// Parses a wire message; nothing (and the reason in why) when it is larger than
// outside::kMaxPushMessageBytes, nests deeper than outside::kMaxJsonDepth or is not a JSON object.
// Costs up to a few milliseconds for the largest message: callers run it off the main thread.
std::optional<PushNotification> parsePushMessage(const std::string& json, std::string* why = nullptr);

struct PushSubscriptionChange {
    std::string userId;
    bool subscribed = false;
};

struct PushPermissionChange {
    std::string from;
    std::string to;
};

struct PushIds {
    std::string userId;
    std::optional<std::string> pushToken;  // absent while the device is not registered
};

struct PushHandlers {
    std::function<void(const PushNotification&)> received;
    std::function<void(const PushNotification&)> opened;
    std::function<void(const PushSubscriptionChange&)> subscription;
    std::function<void(const PushPermissionChange&)> permission;
};

// Found through runtime().services().find<PushClient>(). Every callback runs on the main thread.
class PushClient {
public:
    virtual ~PushClient() = default;
    // Verbose log lines from the client; on-screen alerts are never shown.
    virtual void setLogLevel(bool verbose) = 0;
    // Starts registering with the app id; the handlers are kept (replacing earlier ones).
    virtual void init(const std::string& appId, PushHandlers handlers) = 0;
    // Whether a notification arriving in the foreground is shown as a system notification.
    virtual void setInFocusDisplaySystem(bool system) = 0;
    struct State {
        bool subscribed = false;
        std::string userId;
    };
    virtual State state() const = 0;
    // Later, one call with the ids.
    virtual void idsAvailable(std::function<void(const PushIds&)> done) = 0;
    // Sends the request (a JSON object as text) to the service's API as it is; one later call of
    // either callback with the answer.
    virtual void postNotification(const std::string& requestJson, std::function<void(const std::string&)> success,
                                  std::function<void(const std::string&)> failure) = 0;

    // A notification arrives / is opened (the console, the desktop's notification action).
    virtual void deliverReceived(const PushNotification& notification) = 0;
    virtual void deliverOpened(const PushNotification& notification) = 0;
};

}  // namespace th
