// The native yes/no dialog: shown at once, answered once. The desktop window draws the oldest
// open dialog as a modal panel without stopping the frame loop; headless runs keep the dialogs
// open until the console answers them; tests answer them by hand.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace th {

class LinkOpener;

enum class DialogAnswer { Yes, No };

struct DialogRequest {
    std::string title;
    std::string message;
    std::string yes = "Yes";
    std::string no = "No";
};

// What the caller holds: it may set the web address and the completion handler after show.
class DialogHandle {
public:
    virtual ~DialogHandle() = default;
    // Opened in the browser when the positive button is pressed.
    virtual void setWebAddress(std::string url) = 0;
    // Receives the answer on the main thread, once.
    virtual void onComplete(std::function<void(DialogAnswer)> handler) = 0;
};

// Found through runtime().services().find<DialogService>().
class DialogService {
public:
    virtual ~DialogService() = default;
    virtual std::shared_ptr<DialogHandle> show(DialogRequest request) = 0;
    std::shared_ptr<DialogHandle> show(std::string title, std::string message) {
        return show(DialogRequest{std::move(title), std::move(message)});
    }
};

// The dialogs open now, oldest first, answered from the main thread: by the window's buttons
// (desktop), by the console's `dialog yes|no` (headless) or by a test. It serves all three.
class DialogQueue : public DialogService {
public:
    struct Open {
        std::uint64_t id;
        DialogRequest request;
        std::string webAddress;
    };

    // links opens the web address of a positive answer; it may be null (no browser).
    explicit DialogQueue(LinkOpener* links = nullptr) : links_(links) {}
    using DialogService::show;
    std::shared_ptr<DialogHandle> show(DialogRequest request) override;

    // Oldest first: what the window draws (the front one) and the console lists.
    std::vector<Open> open() const;
    // Answers the oldest open dialog; false when none is open.
    bool answerOldest(DialogAnswer answer);
    // Answers the dialog with that id; false when it is not open (already answered).
    bool answer(std::uint64_t id, DialogAnswer answer);

private:
    struct Entry;
    class Handle;
    LinkOpener* links_;
    std::vector<std::shared_ptr<Entry>> open_;
    std::uint64_t nextId_ = 1;
};

}  // namespace th
