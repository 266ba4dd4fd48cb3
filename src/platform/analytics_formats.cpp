#include "platform/analytics_formats.h"

#include <curl/curl.h>

#include <nlohmann/json.hpp>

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
    CURLU* parsed = curl_url();
    std::string result;
    const std::string query = "query=INSERT INTO " + table + " FORMAT JSONEachRow";
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_set(parsed, CURLUPART_QUERY, query.c_str(), CURLU_APPENDQUERY | CURLU_URLENCODE) ==
            CURLUE_OK) {
        char* text = nullptr;
        if (curl_url_get(parsed, CURLUPART_URL, &text, 0) == CURLUE_OK) result = text;
        curl_free(text);
    }
    curl_url_cleanup(parsed);
    return result;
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
