#include "online/libnotify_desktop_presenter.h"

#include <fcntl.h>
#include <libnotify/notify.h>
#include <unistd.h>

#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/log.h"

namespace th::online {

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

void showOnLoop(Shown* shown) {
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
}

// Runs fn on the loop's thread at its next pass. An idle source always waits for the loop:
// g_main_context_invoke would run fn at once on the calling thread while the loop's thread has
// not yet taken the context, and a quit made there before the loop runs would be lost.
void runOnLoop(GMainContext* context, GSourceFunc fn, gpointer data) {
    GSource* source = g_idle_source_new();
    g_source_set_callback(source, fn, data, nullptr);
    g_source_attach(source, context);
    g_source_unref(source);
}

}  // namespace

// A GLib main loop of our own, on which libnotify delivers the action signals.
struct LibnotifyDesktopPresenter::Loop {
    GMainContext* context = nullptr;  // none when the process had too few descriptors to spare
    GMainLoop* loop = nullptr;
    std::thread thread;
    bool ready = false;
    std::string appName;
    // Notifications handed from the caller's thread to the loop's: through this mutex, not
    // through GLib's sources, so each one is complete before the loop reads it (and a thread
    // checker sees that it is).
    std::mutex mutex;
    std::deque<Shown*> pending;

    static gboolean showPending(gpointer data) {
        auto* self = static_cast<Loop*>(data);
        std::deque<Shown*> taken;
        {
            std::lock_guard lock(self->mutex);
            taken.swap(self->pending);
        }
        for (Shown* shown : taken) showOnLoop(shown);
        return G_SOURCE_REMOVE;
    }
    static gboolean quit(gpointer data) {
        g_main_loop_quit(static_cast<Loop*>(data)->loop);
        return G_SOURCE_REMOVE;
    }

    ~Loop() {
        if (thread.joinable()) {
            runOnLoop(context, &Loop::quit, this);
            thread.join();
        }
        for (Shown* shown : pending) delete shown;
        if (loop) g_main_loop_unref(loop);
        if (context) g_main_context_unref(context);
    }
};

namespace {

// GLib ends the process (g_error, a trap) when it cannot make the descriptors a main context and
// its D-Bus connection need. At a tight descriptor limit the notifications are left off instead:
// this many must be free when the presenter starts.
constexpr int kDescriptorsNeeded = 8;

bool descriptorsToSpare(int count) {
    std::vector<int> taken;
    for (int i = 0; i < count; ++i) {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) break;
        taken.push_back(fd);
    }
    const bool enough = int(taken.size()) == count;
    for (int fd : taken) ::close(fd);
    return enough;
}

}  // namespace

LibnotifyDesktopPresenter::LibnotifyDesktopPresenter(std::string appName) : loop_(std::make_unique<Loop>()) {
    loop_->appName = std::move(appName);
    if (!descriptorsToSpare(kDescriptorsNeeded)) {
        Log::error("push: fewer than " + std::to_string(kDescriptorsNeeded) +
                   " file descriptors left; desktop notifications are off this run");
        return;
    }
    loop_->context = g_main_context_new();
    loop_->loop = g_main_loop_new(loop_->context, false);
    loop_->ready = notify_init(loop_->appName.c_str());
    Loop* loop = loop_.get();
    loop_->thread = std::thread([loop] {
        g_main_context_push_thread_default(loop->context);
        g_main_loop_run(loop->loop);
        g_main_context_pop_thread_default(loop->context);
    });
}

LibnotifyDesktopPresenter::~LibnotifyDesktopPresenter() = default;

bool LibnotifyDesktopPresenter::available() const { return loop_->ready; }

void LibnotifyDesktopPresenter::show(const PushNotification& notification,
                              std::function<void(const PushNotification&)> opened) {
    if (!loop_->ready) return;
    {
        std::lock_guard lock(loop_->mutex);
        loop_->pending.push_back(new Shown{notification, std::move(opened), loop_->appName});
    }
    runOnLoop(loop_->context, &Loop::showPending, loop_.get());
}

}  // namespace th::online
