#include "platform/analytics_formats.h"

#include <nlohmann/json.hpp>

#include "engine/online_module.h"
#include "platform/analytics_queue.h"

namespace th {

namespace {

constexpr std::size_t kMaxTableNameBytes = 128;

nlohmann::json pairsToJson(const std::vector<std::pair<std::string, std::string>>& pairs) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : pairs) object[key] = value;
    return object;
}

bool identifierPart(const std::string& part) {
    if (part.empty() || (part[0] >= '0' && part[0] <= '9')) return false;
    for (const char c : part)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// The dump throws on text that is not UTF-8; that is the only way it fails here.
std::optional<std::string> dumped(const nlohmann::json& json) {
    try {
        return json.dump();
    } catch (const nlohmann::json::type_error&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<AnalyticsFormat> analyticsFormatNamed(const std::string& name) {
    if (name == "collector") return AnalyticsFormat::Collector;
    if (name == "clickhouse") return AnalyticsFormat::ClickHouse;
    return std::nullopt;
}

std::string analyticsTableRefusal(const std::string& table) {
    if (table.size() > kMaxTableNameBytes)
        return "longer than " + std::to_string(kMaxTableNameBytes) + " bytes";
    const std::size_t dot = table.find('.');
    const bool plain = dot == std::string::npos
                           ? identifierPart(table)
                           : identifierPart(table.substr(0, dot)) && identifierPart(table.substr(dot + 1));
    if (!plain) return "not a plain table or database.table name (letters, digits, underscores)";
    return {};
}

std::string clickHouseInsertUrl(const std::string& url, const std::string& table) {
    // libcurl's URL parser and encoder, so the address posted to is the one its transfer reads.
    const OnlineApi* online = loadOnlineModule();
    return online ? online->clickHouseInsertUrl(url, table) : std::string();
}

std::optional<std::string> analyticsLine(AnalyticsFormat format, const AnalyticsEvent& event,
                                         const AnalyticsLineContext& context) {
    if (format == AnalyticsFormat::Collector) {
        return dumped(nlohmann::json{
            {"eventId", context.eventId},
            {"channel", context.channel},
            {"name", event.name},
            {"params", pairsToJson(event.params)},
            {"userProperties", pairsToJson(event.userProperties)},
            {"timeMs", event.timeMs},
            {"userId", event.userId},
        });
    }
    // The parameters and properties are JSON text in String columns: ClickHouse 18 has no JSON
    // type, and its visitParamExtract* functions read such text. time is Unix seconds, which a
    // DateTime('UTC') column takes as they stand.
    const std::optional<std::string> params = dumped(pairsToJson(event.params));
    const std::optional<std::string> properties = dumped(pairsToJson(event.userProperties));
    if (!params || !properties) return std::nullopt;
    return dumped(nlohmann::json{
        {"event_id", context.eventId},
        {"channel", context.channel},
        {"name", event.name},
        {"user_id", event.userId},
        {"device_id", context.deviceId},
        {"params", *params},
        {"user_properties", *properties},
        {"time", event.timeMs / 1000},
    });
}

}  // namespace th
