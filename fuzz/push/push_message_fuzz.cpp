// Fuzz target for a push message off the wire: the size and depth checks, the parse, the
// serialising of additionalData, and the opening handler's second read of that text, then the
// log escaping every arriving message's fields go through.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/outside_input.h"
#include "platform/push_client.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string message(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto notification = th::parsePushMessage(message, &why);
    if (!notification) return 0;
    (void)th::outside::escapeForLog(notification->body);
    if (notification->additionalData) {
        // What the opening handler does with it: a second parse of the serialised object.
        const auto again = nlohmann::json::parse(*notification->additionalData, nullptr, false);
        if (!again.is_object()) __builtin_trap();  // the serialised object must read back as one
        if (auto offer = again.find("veldownload"); offer != again.end() && offer->is_string())
            (void)th::outside::escapeForLog(offer->get<std::string>());
    }
    return 0;
}
