// Shows an arriving push notification to the player; activating it opens it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/push_client.h"

namespace th {

class NotificationPresenter {
public:
    virtual ~NotificationPresenter() = default;
    // Whether notifications can be shown at all (the permission the client reports).
    virtual bool available() const = 0;
    // Shows it; opened is called (on any thread) with the action the player chose.
    virtual void show(const PushNotification& notification,
                      std::function<void(const PushNotification& opened)> opened) = 0;
};

// Headless runs and tests: keeps what was shown; activate() is the player's click.
class RecordingPresenter : public NotificationPresenter {
public:
    struct Shown {
        PushNotification notification;
        std::function<void(const PushNotification&)> opened;
    };
    bool available() const override { return true; }
    void show(const PushNotification& notification, std::function<void(const PushNotification&)> opened) override {
        shown.push_back({notification, std::move(opened)});
    }
    // Opens the i-th shown notification, by a tap or through an action button.
    bool activate(std::size_t i, std::optional<std::string> actionId = std::nullopt) {
        if (i >= shown.size() || !shown[i].opened) return false;
        PushNotification n = shown[i].notification;
        n.actionId = std::move(actionId);
        shown[i].opened(n);
        return true;
    }
    std::vector<Shown> shown;
};

}  // namespace th
