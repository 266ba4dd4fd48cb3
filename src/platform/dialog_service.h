// The native yes/no dialog: shown at once, answered once on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace th {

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
    virtual void setWebAddress(std::string url) = 0;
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

}  // namespace th
