#include "platform/libnotify_presenter.h"

#include <mutex>
#include <thread>
#include <vector>

#include "engine/online_module.h"

namespace th {

struct LibnotifyPresenter::Lazy {
    std::string appName;
    std::mutex mutex;
    bool loading = false;
    bool ready = false;                             // the load has ended, made or not
    std::unique_ptr<NotificationPresenter> desktop;  // the module's presenter; none without it
    std::vector<std::pair<PushNotification, std::function<void(const PushNotification&)>>> waiting;
    std::thread loader;

    ~Lazy() {
        if (loader.joinable()) loader.join();
        desktop.reset();
    }

    // Under the lock.
    void startLoading() {
        if (loading) return;
        loading = true;
        loader = std::thread([this] { load(); });
    }

    void load() {
        const OnlineApi* online = loadOnlineModule();
        std::unique_ptr<NotificationPresenter> made = online ? online->makeDesktopNotifications(appName) : nullptr;
        {
            std::lock_guard lock(mutex);
            desktop = std::move(made);
            ready = true;
            // In the order they came, before any shown after this.
            if (desktop)
                for (auto& [notification, opened] : waiting) desktop->show(notification, std::move(opened));
            waiting.clear();
        }
    }
};

LibnotifyPresenter::LibnotifyPresenter(std::string appName) : lazy_(std::make_unique<Lazy>()) {
    lazy_->appName = std::move(appName);
}

LibnotifyPresenter::~LibnotifyPresenter() = default;

bool LibnotifyPresenter::available() const {
    {
        std::lock_guard lock(lazy_->mutex);
        if (lazy_->ready) return lazy_->desktop && lazy_->desktop->available();
    }
    // Not loaded for a question alone: libnotify's answer, before anything is shown, is yes
    // wherever its library is (it meets the session bus only when it shows something).
    return onlineModulePresent();
}

void LibnotifyPresenter::show(const PushNotification& notification,
                              std::function<void(const PushNotification&)> opened) {
    std::lock_guard lock(lazy_->mutex);
    if (lazy_->ready) {
        if (lazy_->desktop) lazy_->desktop->show(notification, std::move(opened));
        return;
    }
    lazy_->waiting.emplace_back(notification, std::move(opened));
    lazy_->startLoading();
}

}  // namespace th
