#include "platform/libnotify_presenter.h"

#include <libnotify/notify.h>

#include "engine/log.h"

namespace th {

namespace {

struct Shown {
    PushNotification notification;
    std::function<void(const PushNotification&)> opened;
    std::string title;
};

void onAction(NotifyNotification*, char* action, gpointer data) {
    auto* shown = static_cast<Shown*>(data);
    PushNotification opened = shown->notification;
    // "default" is a click on the notification itself: a tap, no action button.
    if (action && std::string(action) != "default") opened.actionId = action;
    if (shown->opened) shown->opened(opened);
}

void freeShown(gpointer data) { delete static_cast<Shown*>(data); }

gboolean showOnLoop(gpointer data) {
    auto* shown = static_cast<Shown*>(data);
    NotifyNotification* n = notify_notification_new(shown->title.c_str(), shown->notification.body.c_str(), nullptr);
    notify_notification_add_action(n, "default", "Open", onAction, shown, nullptr);
    notify_notification_add_action(n, "open", "Open", onAction, shown, freeShown);
    GError* error = nullptr;
    if (!notify_notification_show(n, &error)) {
        Log::warning(std::string("push: cannot show the notification: ") + (error ? error->message : "unknown"));
        if (error) g_error_free(error);
    }
    // The action callbacks need the object while the notification is on screen; it is released
    // when it closes.
    g_signal_connect(n, "closed", G_CALLBACK(+[](NotifyNotification* self, gpointer) { g_object_unref(self); }), nullptr);
    return G_SOURCE_REMOVE;
}

}  // namespace

// A GLib main loop of our own, on which libnotify delivers the action signals.
struct LibnotifyPresenter::Loop {
    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new(context, false);
    std::thread thread;
    bool ready = false;
    std::string appName;

    ~Loop() {
        g_main_loop_quit(loop);
        if (thread.joinable()) thread.join();
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }
};

LibnotifyPresenter::LibnotifyPresenter(std::string appName) : loop_(std::make_unique<Loop>()) {
    loop_->appName = std::move(appName);
    loop_->ready = notify_init(loop_->appName.c_str());
    Loop* loop = loop_.get();
    loop_->thread = std::thread([loop] {
        g_main_context_push_thread_default(loop->context);
        g_main_loop_run(loop->loop);
        g_main_context_pop_thread_default(loop->context);
    });
}

LibnotifyPresenter::~LibnotifyPresenter() = default;

bool LibnotifyPresenter::available() const { return loop_->ready; }

void LibnotifyPresenter::show(const PushNotification& notification,
                              std::function<void(const PushNotification&)> opened) {
    if (!loop_->ready) return;
    auto* shown = new Shown{notification, std::move(opened), loop_->appName};
    g_main_context_invoke(loop_->context, showOnLoop, shown);
}

}  // namespace th
