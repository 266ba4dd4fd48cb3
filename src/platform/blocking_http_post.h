// One HTTP(S) POST run to its end on the calling worker thread, for the queues that own a thread
// of their own. A flag set from another thread ends the transfer early, so shutdown never waits
// out a stalled server.
#pragma once

#include <atomic>
#include <string>

namespace th {

struct BlockingPostReply {
    std::string error;  // empty when a 2xx answer arrived; else libcurl's reason or "HTTP <status>"
    long status = 0;
    std::string answer;  // the answer body, kept only when asked for (up to outside::kMaxAnswerKeptBytes)
};

// Runs on the online module (loaded here on first use: never call it on the main thread). Without
// the module the reply's error says so. An address that webAddressRefusal refuses
// (plain http to anything but loopback) is not contacted: the reply's error is the reason. The
// time-out is converted with saturation (outside::timeoutMilliseconds); no redirect is followed.
// A user that is not empty logs in with HTTP basic authentication (the password is never logged).
BlockingPostReply blockingHttpPost(const std::string& url, const std::string& contentType, const std::string& body,
                                   double timeoutSeconds, const std::atomic<bool>& abort, bool keepAnswer,
                                   const std::string& user = {}, const std::string& password = {});

}  // namespace th
