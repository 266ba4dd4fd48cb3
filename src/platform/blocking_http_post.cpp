#include "platform/blocking_http_post.h"

#include "engine/online_module.h"
#include "engine/web_address.h"

namespace th {

BlockingPostReply blockingHttpPost(const std::string& url, const std::string& contentType, const std::string& body,
                                   double timeoutSeconds, const std::atomic<bool>& abort, bool keepAnswer,
                                   const std::string& user, const std::string& password) {
    BlockingPostReply reply;
    // The web requests' address rule holds for every post, whichever queue sends it; an address
    // it refuses does not load the online module.
    if (std::string refusal = webAddressRefusal(url); !refusal.empty()) {
        reply.error = std::move(refusal);
        return reply;
    }
    const OnlineApi* online = loadOnlineModule();
    if (!online) {
        reply.error = "online services are off: " + onlineModuleFailure();
        return reply;
    }
    return online->blockingHttpPost(url, contentType, body, timeoutSeconds, abort, keepAnswer, user, password);
}

}  // namespace th
