// Push notifications on a Linux desktop: shown through the desktop's notification service
// (libnotify over D-Bus) with an "Open" action; choosing it, or clicking the notification, opens it.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "platform/notification_presenter.h"

namespace th {

class LibnotifyPresenter : public NotificationPresenter {
public:
    explicit LibnotifyPresenter(std::string appName);
    ~LibnotifyPresenter() override;

    // False without a notification service (no session bus, as in a container).
    bool available() const override;
    void show(const PushNotification& notification,
              std::function<void(const PushNotification& opened)> opened) override;

private:
    struct Loop;
    std::unique_ptr<Loop> loop_;
};

}  // namespace th
