// The dev server's fault injection: what to do to the answer of one path, from a JSON file of
// per-path faults and from the request's own query parameters (which win).
#pragma once

#include <map>
#include <optional>
#include <string>

namespace th::devserver {

struct Fault {
    double delaySeconds = 0;          // wait before answering
    std::optional<int> status;        // answer with this status instead
    std::optional<std::string> body;  // answer with this body instead
    bool nonJson = false;             // answer with an HTML page instead of the document
    std::optional<std::size_t> truncate;  // a complete answer whose body is only its first N bytes
    bool closeMidAnswer = false;      // announce the whole body, send half, drop the connection
    bool stall = false;               // accept the request and never answer
    std::optional<std::string> location;  // answer 307 (or status) with this Location header

    bool any() const {
        return delaySeconds > 0 || status || body || nonJson || truncate || closeMidAnswer || stall || location;
    }
};

class FaultPlan {
public:
    // {"/game.json": {"delay": 2, "status": 404, "body": "...", "nonJson": true, "truncate": 10,
    //  "close": true, "stall": true, "location": "https://..."}, ...}. Returns the error, empty when read.
    std::string load(const std::string& path);
    // The fault for a path, with query parameters of the same names laid over it.
    Fault forRequest(const std::string& path, const std::multimap<std::string, std::string>& query) const;

private:
    std::map<std::string, Fault> byPath_;
};

}  // namespace th::devserver
