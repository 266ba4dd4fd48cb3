#include <nlohmann/json.hpp>

#include "platform/push_client.h"

namespace th {

std::optional<PushNotification> parsePushMessage(const std::string& json) {
    const auto message = nlohmann::json::parse(json, nullptr, false);
    if (!message.is_object()) return std::nullopt;
    PushNotification n;
    if (auto body = message.find("body"); body != message.end() && body->is_string()) n.body = body->get<std::string>();
    if (auto data = message.find("additionalData"); data != message.end() && data->is_object())
        n.additionalData = data->dump();
    if (auto action = message.find("actionId"); action != message.end() && action->is_string())
        n.actionId = action->get<std::string>();
    return n;
}

}  // namespace th
