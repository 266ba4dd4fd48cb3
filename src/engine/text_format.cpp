// Number and string formatting shared by the console readings.
#include <charconv>
#include <cmath>
#include <string>

#include "engine/describe.h"

namespace th {

std::string formatFloat(float value) {
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    // Without a precision, to_chars writes the shortest text that reads back as the same float, so
    // 0.1f gives "0.1". It adds no terminator, hence the string built from the range.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

// A backslash is escaped as well, so a real line break (\n) and a typed backslash followed by n
// (\\n) stay distinct.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    out += '"';
    return out;
}

}  // namespace th
