// Web requests: HTTP(S) run by the online module's transport on its worker thread and completed on
// the main thread, so a routine can wait for one across frames and no frame waits on the network.
// The module is loaded by the first request that leaves the process, on a thread of its own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/routine.h"
#include "engine/web_address.h"

namespace th {

class MainThreadQueue;

// The longest body kept: past it the request is a transport error, so a huge answer cannot
// exhaust memory.
enum class WebBodyLimit : std::size_t {
    Document = 1u << 20,  // 1 MiB: JSON documents and backend answers
    Picture = 8u << 20,   // 8 MiB: downloaded pictures
};

// Without these a stalled server would hold a waiting routine for ever. Converted with
// outside::timeoutMilliseconds, so no value switches a time-out off.
struct WebTimeouts {
    double connectSeconds = 10.0;
    double totalSeconds = 30.0;
};

// One request. Its results are written on the main thread just before it completes; read them
// only once isDone().
class WebRequest : public AsyncOperation {
public:
    virtual ~WebRequest() = default;
    const std::string& url() const { return url_; }
    // No HTTP answer arrived: no connection, host not resolved, broken, timed out, too large,
    // refused by the address policy. Any HTTP status, 404 included, is not a transport error.
    bool transportError() const { return transportError_; }
    const std::string& error() const { return error_; }
    long status() const { return status_; }
    const std::string& body() const { return body_; }

    // Main thread only: stores the outcome and completes the operation.
    void finish(bool transportError, std::string error, long status, std::string body);
    // Main thread: handler runs once the request is done (at once when it already is), for
    // clients that answer through callbacks rather than a waiting routine.
    void whenDone(std::function<void(const WebRequest&)> handler);

protected:
    // Runs on the web worker once a whole answer has arrived, before the completion is posted:
    // the place for work too slow for a frame (decoding). It may change or clear the body.
    virtual void onBodyArrived(std::string& /*body*/) {}

private:
    friend class WebClient;
    std::string url_;
    bool transportError_ = false;
    std::string error_;
    long status_ = 0;
    std::string body_;
    std::function<void(const WebRequest&)> onDone_;
};

class WebClient {
public:
    explicit WebClient(MainThreadQueue& mainThread);
    ~WebClient();  // stops the worker; requests still in flight never complete
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // Main thread; applies to requests started afterwards.
    void setTimeouts(WebTimeouts timeouts);
    WebTimeouts timeouts() const;

    // Starts a GET and returns at once; the request completes on the main thread.
    std::shared_ptr<WebRequest> get(const std::string& url, WebBodyLimit limit = WebBodyLimit::Document);
    // A POST with the body sent as is, under the given content type.
    std::shared_ptr<WebRequest> post(const std::string& url, std::string body, const std::string& contentType,
                                     WebBodyLimit limit = WebBodyLimit::Document);

    // Starts a GET for a request of a derived type (one that decodes its body on the worker).
    void send(std::shared_ptr<WebRequest> request, const std::string& url, WebBodyLimit limit);
    // The same for a POST.
    void sendPost(std::shared_ptr<WebRequest> request, const std::string& url, std::string body,
                  const std::string& contentType, WebBodyLimit limit = WebBodyLimit::Document);

    // Requests started and not yet handed back to the main thread.
    std::size_t inFlight() const;

private:
    struct Link;
    void start(const std::shared_ptr<WebRequest>& request, const std::string& url, bool post, std::string body,
               std::string contentType, WebBodyLimit limit);

    MainThreadQueue& mainThread_;
    WebTimeouts timeouts_;
    std::unique_ptr<Link> link_;
};

}  // namespace th
