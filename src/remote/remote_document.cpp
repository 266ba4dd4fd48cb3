// Walking remote data documents with nlohmann's ordered JSON (so "first member" and "document
// order" are the text's), and the locale-independent number conversions.
#include "remote/remote_document.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/outside_input.h"

namespace th::remote {

namespace {

using Json = nlohmann::ordered_json;

// Containers nested deeper than this are not serialised: the serialiser recurses once per
// level, and a document under the body cap can nest a few hundred thousand levels.
constexpr int kShownNesting = 64;

bool nestsAtMost(const Json& v, int levels) {
    if (!v.is_structured()) return true;
    if (levels == 0) return false;
    for (const Json& child : v)
        if (!nestsAtMost(child, levels - 1)) return false;
    return true;
}

// A number's decimal text: 30 gives "30", 2.5 gives "2.5", 30.0 gives "30".
std::string textForm(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_structured() && !nestsAtMost(v, kShownNesting)) return v.is_array() ? "[...]" : "{...}";
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string((long long)d);
    }
    return v.dump();
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view withoutPlus(std::string_view s, bool& ok) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    ok = !s.empty();
    if (ok && s.front() == '+') {
        s.remove_prefix(1);
        ok = !s.empty() && s.front() != '-' && s.front() != '+';
    }
    return s;
}

}  // namespace

std::optional<int> parseInteger(const std::string& text) {
    bool ok = false;
    const std::string_view s = withoutPlus(text, ok);
    if (!ok) return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::optional<float> parseDecimal(const std::string& text) {
    bool ok = false;
    const std::string_view s = withoutPlus(text, ok);
    if (!ok) return std::nullopt;
    // from_chars also takes "inf" and "nan": only digits, a sign, a full stop and an exponent
    // make a decimal number here.
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    float value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string tooDeepReason() {
    return "the body nests deeper than " + std::to_string(outside::kMaxJsonDepth) + " levels";
}

bool isJson(const std::string& body) {
    return outside::jsonNestingDepth(body) <= outside::kMaxJsonDepth && !Json::parse(body, nullptr, false).is_discarded();
}

std::optional<DocumentStop> walkDocument(const std::string& body, const EntryVisitor& visit) {
    // The parser recurses once per level and holds the whole tree: a megabyte of '[' would cost
    // a deep stack and tens of megabytes. One linear scan refuses it first.
    if (outside::jsonNestingDepth(body) > outside::kMaxJsonDepth) return DocumentStop{std::nullopt, tooDeepReason()};
    const Json root = Json::parse(body, nullptr, false);
    if (root.is_discarded())
        return DocumentStop{std::nullopt, body.empty() ? "the body is empty" : "the body is not JSON"};
    if (!root.is_array() && !root.is_object())
        return DocumentStop{std::nullopt, "the root is neither an array nor an object"};
    if (root.empty()) return DocumentStop{std::nullopt, "the root is empty"};
    // Only the first element counts: position 0 of an array, the first member of an object.
    const Json& list = root.is_array() ? root.front() : root.begin().value();
    if (!list.is_array() && !list.is_object())
        return DocumentStop{std::nullopt, "the entry list is neither an array nor an object"};
    std::size_t index = 0;
    for (const Json& entry : list) {
        if (!entry.is_object()) return DocumentStop{index, "the entry is not an object"};
        const auto key = entry.find("mkey");
        const auto value = entry.find("mvalues");
        if (key == entry.end()) return DocumentStop{index, "the entry has no \"mkey\""};
        if (value == entry.end()) return DocumentStop{index, "the entry has no \"mvalues\""};
        if (key->is_null()) return DocumentStop{index, "the key is null"};
        DocumentEntry e;
        e.index = index;
        e.key = textForm(*key);
        e.valueIsNull = value->is_null();
        e.valueIsContainer = value->is_structured();
        e.value = e.valueIsNull ? std::string() : textForm(*value);
        if (std::optional<std::string> stop = visit(e)) return DocumentStop{index, *stop};
        ++index;
    }
    return std::nullopt;
}

}  // namespace th::remote
