// The desktop toast queue.
#include "platform/toast_service.h"

namespace th {

void ToastOverlay::show(const std::string& text) {
    RecordedToasts::show(text);
    queue_.push_back(text);
}

std::optional<std::string> ToastOverlay::onScreen(double nowSeconds) {
    while (!queue_.empty()) {
        if (!frontSince_) frontSince_ = nowSeconds;
        if (nowSeconds - *frontSince_ < kShortSeconds) return queue_.front();
        // Its time is up: the next one starts where this one ended, so none is skipped.
        queue_.pop_front();
        *frontSince_ += kShortSeconds;
        if (queue_.empty()) frontSince_.reset();
        else if (nowSeconds - *frontSince_ >= kShortSeconds) *frontSince_ = nowSeconds;
    }
    return std::nullopt;
}

}  // namespace th
