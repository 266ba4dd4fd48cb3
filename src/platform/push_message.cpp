// Reading one push message from the wire. Its size and nesting are checked before it is parsed,
// so neither the parser nor the serialiser of additionalData (both recurse once per level) can be
// driven deep, and a huge message costs one length check.
#include <nlohmann/json.hpp>

#include "engine/outside_input.h"
#include "platform/push_client.h"

namespace th {

std::optional<PushNotification> parsePushMessage(const std::string& json, std::string* why) {
    auto refuse = [why](std::string reason) -> std::optional<PushNotification> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    if (json.size() > outside::kMaxPushMessageBytes)
        return refuse("larger than " + std::to_string(outside::kMaxPushMessageBytes) + " bytes");
    if (outside::jsonNestingDepth(json) > outside::kMaxJsonDepth)
        return refuse("nested deeper than " + std::to_string(outside::kMaxJsonDepth) + " levels");
    const auto message = nlohmann::json::parse(json, nullptr, false);
    if (!message.is_object()) return refuse("not a JSON object");
    PushNotification n;
    if (auto body = message.find("body"); body != message.end() && body->is_string()) n.body = body->get<std::string>();
    if (auto data = message.find("additionalData"); data != message.end() && data->is_object())
        n.additionalData = data->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (auto action = message.find("actionId"); action != message.end() && action->is_string())
        n.actionId = action->get<std::string>();
    return n;
}

}  // namespace th
