// The part of web requests that speaks HTTP: a worker that runs transfers to their end. It lives
// in the online module (engine/online_module.h), so a process that never fetches anything never
// loads libcurl; WebClient hands it transfers and turns their outcomes into completed requests.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace th {

struct WebTransferOutcome {
    bool transportError = false;  // no HTTP answer: see WebRequest::transportError
    std::string error;
    long status = 0;
    std::string body;
};

struct WebTransfer {
    std::string url;
    bool post = false;
    std::string body;         // POST only, sent as is
    std::string contentType;  // POST only
    std::size_t limit = 0;    // the longest answer body kept
    double connectSeconds = 10;
    double totalSeconds = 30;
    // Both run on the transport's worker: arrived once a whole answer is in (it may change the
    // body), then done once with the outcome.
    std::function<void(std::string& body)> arrived;
    std::function<void(WebTransferOutcome outcome)> done;
};

class WebTransport {
public:
    virtual ~WebTransport() = default;  // stops the worker; transfers in flight never call done
    // Any thread; returns at once.
    virtual void add(WebTransfer transfer) = 0;
};

}  // namespace th
