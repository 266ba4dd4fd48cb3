// Web requests on the online module's transport. The first request that passes the address rule
// starts a thread that loads the module and makes the transport; requests made meanwhile wait in
// order and are handed over once it is there, or fail with the module's reason when it is not.
#include "engine/web_request.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "engine/main_thread_queue.h"
#include "engine/online_module.h"
#include "engine/web_transport.h"

namespace th {

void WebRequest::finish(bool transportError, std::string error, long status, std::string body) {
    transportError_ = transportError;
    error_ = std::move(error);
    status_ = status;
    body_ = std::move(body);
    complete(!transportError);
    if (auto handler = std::move(onDone_)) handler(*this);
}

void WebRequest::whenDone(std::function<void(const WebRequest&)> handler) {
    if (isDone())
        handler(*this);
    else
        onDone_ = std::move(handler);
}

namespace {

std::string unavailable() { return "online services are off: " + onlineModuleFailure(); }

}  // namespace

struct WebClient::Link {
    std::mutex mutex;
    std::unique_ptr<WebTransport> transport;  // set once the module is loaded
    bool loading = false;
    bool failed = false;
    std::vector<WebTransfer> waiting;  // made before the transport was there, in order
    std::thread loader;
    std::atomic<std::size_t> inFlight{0};

    ~Link() {
        if (loader.joinable()) loader.join();
        // Stops the transport's worker before anything its callbacks reach goes away.
        transport.reset();
    }

    void load() {
        const OnlineApi* api = loadOnlineModule();
        std::unique_ptr<WebTransport> made = api ? api->makeWebTransport() : nullptr;
        std::lock_guard lock(mutex);
        if (made) {
            for (WebTransfer& t : waiting) made->add(std::move(t));
            transport = std::move(made);
        } else {
            failed = true;
            for (WebTransfer& t : waiting) t.done({true, unavailable(), 0, {}});
        }
        waiting.clear();
    }

    void add(WebTransfer transfer) {
        std::lock_guard lock(mutex);
        if (transport) {
            transport->add(std::move(transfer));
        } else if (failed) {
            transfer.done({true, unavailable(), 0, {}});
        } else {
            waiting.push_back(std::move(transfer));
            if (!loading) {
                loading = true;
                loader = std::thread([this] { load(); });
            }
        }
    }
};

WebClient::WebClient(MainThreadQueue& mainThread) : mainThread_(mainThread), link_(std::make_unique<Link>()) {}

WebClient::~WebClient() = default;

void WebClient::setTimeouts(WebTimeouts timeouts) { timeouts_ = timeouts; }

WebTimeouts WebClient::timeouts() const { return timeouts_; }

std::size_t WebClient::inFlight() const { return link_->inFlight.load(); }

std::shared_ptr<WebRequest> WebClient::get(const std::string& url, WebBodyLimit limit) {
    auto request = std::make_shared<WebRequest>();
    start(request, url, false, {}, {}, limit);
    return request;
}

std::shared_ptr<WebRequest> WebClient::post(const std::string& url, std::string body, const std::string& contentType,
                                            WebBodyLimit limit) {
    auto request = std::make_shared<WebRequest>();
    start(request, url, true, std::move(body), contentType, limit);
    return request;
}

void WebClient::send(std::shared_ptr<WebRequest> request, const std::string& url, WebBodyLimit limit) {
    start(request, url, false, {}, {}, limit);
}

void WebClient::sendPost(std::shared_ptr<WebRequest> request, const std::string& url, std::string body,
                         const std::string& contentType, WebBodyLimit limit) {
    start(request, url, true, std::move(body), contentType, limit);
}

void WebClient::start(const std::shared_ptr<WebRequest>& request, const std::string& url, bool post, std::string body,
                      std::string contentType, WebBodyLimit limit) {
    request->url_ = url;
    if (std::string refusal = webAddressRefusal(url); !refusal.empty()) {
        // Completed at once on the caller's (main) thread: a routine waiting for it goes on.
        request->finish(true, std::move(refusal), 0, {});
        return;
    }
    WebTransfer t;
    t.url = url;
    t.post = post;
    t.body = std::move(body);
    t.contentType = std::move(contentType);
    t.limit = static_cast<std::size_t>(limit);
    t.connectSeconds = timeouts_.connectSeconds;
    t.totalSeconds = timeouts_.totalSeconds;
    // The transport's worker decodes there what the request's type decodes, then the outcome is
    // written on the main thread at the start of a frame.
    t.arrived = [request](std::string& answer) { request->onBodyArrived(answer); };
    MainThreadQueue* queue = &mainThread_;
    std::atomic<std::size_t>* inFlight = &link_->inFlight;
    t.done = [request, queue, inFlight](WebTransferOutcome outcome) {
        queue->post([request, outcome = std::move(outcome)]() mutable {
            request->finish(outcome.transportError, std::move(outcome.error), outcome.status, std::move(outcome.body));
        });
        --*inFlight;
    };
    ++link_->inFlight;
    link_->add(std::move(t));
}

}  // namespace th
