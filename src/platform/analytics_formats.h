// How a batch of queued analytics events goes up: as JSON lines to the dev server's collector, or
// as one ClickHouse insert (`INSERT INTO db.table FORMAT JSONEachRow`, one JSON row per event).
#pragma once

#include <optional>
#include <string>

namespace th {

struct AnalyticsEvent;

enum class AnalyticsFormat { Collector, ClickHouse };

// "collector" or "clickhouse"; nothing for any other text.
std::optional<AnalyticsFormat> analyticsFormatNamed(const std::string& name);

// Why the table name cannot go into the insert query, or empty: it must be `table` or
// `database.table` of ASCII letters, digits and underscores, not starting with a digit.
std::string analyticsTableRefusal(const std::string& table);

// The ClickHouse address for one insert: url with `query=INSERT INTO table FORMAT JSONEachRow`
// added to its query string. The table has passed analyticsTableRefusal; empty when url does not
// parse or the online module is missing. Loads the module: worker threads only.
std::string clickHouseInsertUrl(const std::string& url, const std::string& table);

// What a line carries beside the event itself.
struct AnalyticsLineContext {
    std::string eventId;   // unique per installation and event: a batch sent again counts once
    std::string channel;   // "mobile", "game"
    std::string deviceId;  // this installation's device id (ClickHouse rows only)
};

// One line of a batch (no newline). Nothing when the event's text is not valid UTF-8 and so
// cannot be written as JSON: a damaged entry of the queue file.
std::optional<std::string> analyticsLine(AnalyticsFormat format, const AnalyticsEvent& event,
                                         const AnalyticsLineContext& context);

}  // namespace th
