// One HTTP(S) POST on libcurl, run to its end on the calling thread (platform/blocking_http_post.h).
#pragma once

#include <atomic>
#include <string>

#include "platform/blocking_http_post.h"

namespace th::online {

BlockingPostReply curlBlockingHttpPost(const std::string& url, const std::string& contentType, const std::string& body,
                                       double timeoutSeconds, const std::atomic<bool>& abort, bool keepAnswer,
                                       const std::string& user, const std::string& password);

}  // namespace th::online
