// Push notifications on a Linux desktop: shown through the desktop's notification service
// (libnotify over D-Bus, in the online module) with an "Open" action; choosing it, or clicking the
// notification, opens it. The module is loaded on a thread of this presenter's own by the first
// notification, so making the presenter, and asking it, costs nothing.
#pragma once

#include <memory>
#include <string>

#include "platform/notification_presenter.h"

namespace th {

class LibnotifyPresenter : public NotificationPresenter {
public:
    explicit LibnotifyPresenter(std::string appName);
    ~LibnotifyPresenter() override;

    // False without the online module, or once loaded without a notification service (too few
    // file descriptors for its loop). Looks for the module's file without loading it.
    bool available() const override;
    // Any thread; returns at once (a notification shown before the module is loaded is shown
    // once it is).
    void show(const PushNotification& notification,
              std::function<void(const PushNotification& opened)> opened) override;

private:
    struct Lazy;
    std::unique_ptr<Lazy> lazy_;
};

}  // namespace th
