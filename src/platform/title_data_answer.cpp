// Reading the backend's title-data answer.
#include <nlohmann/json.hpp>

#include "engine/outside_input.h"
#include "platform/game_backend.h"

namespace th {

using Json = nlohmann::json;

// Reads a title-data body into a map of strings, checking nesting depth, then the outer shape,
// then each value. A null "data" member counts as success and leaves data empty, unlike an empty
// map.
bool parseTitleDataAnswer(const std::string& body, std::optional<TitleData>& data, std::string* error) {
    if (outside::jsonNestingDepth(body) > outside::kMaxJsonDepth) {
        if (error) *error = "title-data answer nested deeper than " + std::to_string(outside::kMaxJsonDepth) + " levels";
        return false;
    }
    // With exceptions off, a syntax error gives a discarded value, which is not an object, so it
    // ends in the malformed branch below.
    const Json answer = Json::parse(body, nullptr, false);
    if (!answer.is_object() || !answer.contains("data")) {
        if (error) *error = "malformed title-data answer";
        return false;
    }
    const Json& map = answer["data"];
    data.reset();
    if (map.is_null()) return true;
    if (!map.is_object()) {
        if (error) *error = "title data is not a map";
        return false;
    }
    // Filled aside, so a non-string value halfway through leaves data empty and not half filled.
    TitleData out;
    for (const auto& [key, value] : map.items()) {
        if (!value.is_string()) {
            if (error) *error = "title data value of " + key + " is not a string";
            return false;
        }
        out[key] = value.get<std::string>();
    }
    data = std::move(out);
    return true;
}

}  // namespace th
