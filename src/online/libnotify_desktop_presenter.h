// Notifications through the desktop's notification service (libnotify over D-Bus) with an "Open"
// action; choosing it, or clicking the notification, opens it. A GLib main loop of its own
// delivers the action signals.
#pragma once

#include <memory>
#include <string>

#include "platform/notification_presenter.h"

namespace th::online {

class LibnotifyDesktopPresenter : public NotificationPresenter {
public:
    explicit LibnotifyDesktopPresenter(std::string appName);
    ~LibnotifyDesktopPresenter() override;

    // False without a notification service (no session bus, as in a container).
    bool available() const override;
    void show(const PushNotification& notification,
              std::function<void(const PushNotification& opened)> opened) override;

private:
    struct Loop;
    std::unique_ptr<Loop> loop_;
};

}  // namespace th::online
