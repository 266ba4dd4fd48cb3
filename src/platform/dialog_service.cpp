// The dialog queue: open dialogs, their handles and the one answer each reports.
#include "platform/dialog_service.h"

#include <algorithm>

#include "platform/link_opener.h"

namespace th {

struct DialogQueue::Entry {
    Open open;
    std::function<void(DialogAnswer)> handler;
};

// The caller's handle writes into the entry while the dialog is open; after the answer the
// entry is gone from the queue and the handle's writes have no effect.
class DialogQueue::Handle : public DialogHandle {
public:
    explicit Handle(std::weak_ptr<Entry> entry) : entry_(std::move(entry)) {}
    void setWebAddress(std::string url) override {
        if (auto entry = entry_.lock()) entry->open.webAddress = std::move(url);
    }
    void onComplete(std::function<void(DialogAnswer)> handler) override {
        if (auto entry = entry_.lock()) entry->handler = std::move(handler);
    }

private:
    std::weak_ptr<Entry> entry_;
};

std::shared_ptr<DialogHandle> DialogQueue::show(DialogRequest request) {
    if (request.yes.empty()) request.yes = "Yes";
    if (request.no.empty()) request.no = "No";
    auto entry = std::make_shared<Entry>();
    entry->open = {nextId_++, std::move(request), {}};
    open_.push_back(entry);
    return std::make_shared<Handle>(entry);
}

std::vector<DialogQueue::Open> DialogQueue::open() const {
    std::vector<Open> out;
    for (const auto& entry : open_) out.push_back(entry->open);
    return out;
}

bool DialogQueue::answerOldest(DialogAnswer answer) {
    return !open_.empty() && this->answer(open_.front()->open.id, answer);
}

bool DialogQueue::answer(std::uint64_t id, DialogAnswer answer) {
    auto it = std::find_if(open_.begin(), open_.end(), [&](const auto& e) { return e->open.id == id; });
    if (it == open_.end()) return false;
    // Released before the handler runs, so a handler that opens another dialog sees a tidy queue.
    std::shared_ptr<Entry> entry = *it;
    open_.erase(it);
    if (answer == DialogAnswer::Yes && links_ && !entry->open.webAddress.empty()) links_->open(entry->open.webAddress);
    if (entry->handler) entry->handler(answer);
    return true;
}

}  // namespace th
