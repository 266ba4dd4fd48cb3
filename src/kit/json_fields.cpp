// JSON member reading for the kit's data files.
#include "kit/json_fields.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/describe.h"
#include "engine/outside_input.h"

namespace th::kit {

std::optional<nlohmann::json> parseJson(const std::string& text, std::string* error) {
    // Every asset reader comes through here. Nesting is bounded before parsing: a value nested
    // without end would overflow the stack in the recursive code that writes values out (error
    // messages quote them), and no data file needs more than a few levels.
    if (outside::jsonNestingDepth(text) > outside::kMaxJsonDepth) {
        if (error) *error = "nested deeper than " + std::to_string(outside::kMaxJsonDepth) + " levels";
        return std::nullopt;
    }
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        if (error) *error = "not valid JSON";
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> readTextFile(const std::string& path, std::string* error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        if (error) *error = path + " is a folder, not a file";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return std::nullopt;
    }
    // Read straight into the text, sized from the file's length (plus one byte, which shows the
    // end or a file that grew), so the bytes land once: appending pieces to a growing string
    // copied a large file several times over, each copy on fresh pages. Never more than one past
    // the bound, so an endless or huge file costs no more than that.
    constexpr std::size_t kLimit = outside::kMaxAssetFileBytes + 1;
    const auto length = std::filesystem::file_size(path, ec);
    std::string text(ec ? std::size_t(64 * 1024) : std::size_t(std::min<std::uintmax_t>(length + 1, kLimit)), '\0');
    std::size_t used = 0;
    while (used < kLimit) {
        if (used == text.size()) text.resize(std::min(text.size() * 2, kLimit));
        in.read(text.data() + used, std::streamsize(text.size() - used));
        const auto got = std::size_t(in.gcount());
        used += got;
        if (got == 0 || !in) break;
    }
    text.resize(used);
    if (text.size() > outside::kMaxAssetFileBytes) {
        if (error) *error = path + " is larger than " + std::to_string(outside::kMaxAssetFileBytes) + " bytes";
        return std::nullopt;
    }
    if (in.bad()) {
        if (error) *error = "cannot read " + path;
        return std::nullopt;
    }
    return text;
}

JsonFields::JsonFields(const nlohmann::json& object, std::string path, std::string* error)
    : object_(object), path_(std::move(path)), error_(error) {
    if (!object_.is_object()) fail(path_, "expected an object");
}

void JsonFields::fail(const std::string& where, const std::string& what) {
    if (ok_ && error_) *error_ = where + ": " + what;
    ok_ = false;
}

bool JsonFields::has(const char* key) const { return member(key) != nullptr; }

const nlohmann::json* JsonFields::member(const char* key) const {
    if (!object_.is_object()) return nullptr;
    const auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
}

float JsonFields::number(const char* key, float fallback, float min, float max) {
    const auto* v = member(key);
    if (!v) return fallback;
    if (!v->is_number()) {
        fail(at(key), "expected a number");
        return fallback;
    }
    const double d = v->get<double>();
    if (!(d >= min && d <= max)) {
        fail(at(key), "must be from " + formatFloat(min) + " to " + formatFloat(max) + ", got " + v->dump());
        return fallback;
    }
    return float(d);
}

int JsonFields::integer(const char* key, int fallback, int min, int max) {
    const auto* v = member(key);
    if (!v) return fallback;
    if (!v->is_number_integer()) {
        fail(at(key), "expected an integer");
        return fallback;
    }
    // An unsigned number beyond the signed range would wrap into it.
    const bool huge = v->is_number_unsigned() && v->get<unsigned long long>() > 9223372036854775807ULL;
    const long long i = huge ? 0 : v->get<long long>();
    if (huge || i < min || i > max) {
        fail(at(key),
             "must be from " + std::to_string(min) + " to " + std::to_string(max) + ", got " + v->dump());
        return fallback;
    }
    return int(i);
}

bool JsonFields::boolean(const char* key, bool fallback) {
    const auto* v = member(key);
    if (!v) return fallback;
    if (!v->is_boolean()) {
        fail(at(key), "expected true or false");
        return fallback;
    }
    return v->get<bool>();
}

std::string JsonFields::text(const char* key, std::string fallback) {
    const auto* v = member(key);
    if (!v) return fallback;
    if (!v->is_string()) {
        fail(at(key), "expected a string");
        return fallback;
    }
    return v->get<std::string>();
}

std::vector<float> JsonFields::numbers(const char* key, float min, float max, bool required) {
    std::vector<float> out;
    const auto* v = member(key);
    if (!v) {
        if (required) fail(at(key), "missing");
        return out;
    }
    if (!v->is_array() || v->empty()) {
        fail(at(key), "expected a non-empty array of numbers");
        return out;
    }
    out.reserve(v->size());
    for (std::size_t i = 0; i < v->size(); ++i) {
        const auto& e = (*v)[i];
        // The element's place is spelled out only for an error: the data files hold thousands.
        auto where = [&] { return at(key) + "[" + std::to_string(i) + "]"; };
        if (!e.is_number()) {
            fail(where(), "expected a number");
            return {};
        }
        const double d = e.get<double>();
        if (!(d >= min && d <= max)) {
            fail(where(), "must be from " + formatFloat(min) + " to " + formatFloat(max) + ", got " + e.dump());
            return {};
        }
        out.push_back(float(d));
    }
    return out;
}

std::optional<Vec3> JsonFields::point(const nlohmann::json& value, const std::string& where) {
    if (!value.is_array() || (value.size() != 2 && value.size() != 3)) {
        fail(where, "expected [x, z] or [x, y, z]");
        return std::nullopt;
    }
    float c[3] = {0, 0, 0};
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto& e = value[i];
        if (!e.is_number()) {
            fail(where, "expected numbers");
            return std::nullopt;
        }
        const double d = e.get<double>();
        if (!(d >= -kMaxCoordinate && d <= kMaxCoordinate)) {
            fail(where, "coordinates must be from " + formatFloat(-kMaxCoordinate) + " to " +
                            formatFloat(kMaxCoordinate) + ", got " + e.dump());
            return std::nullopt;
        }
        c[i] = float(d);
    }
    if (value.size() == 2) return Vec3{c[0], 0, c[1]};
    return Vec3{c[0], c[1], c[2]};
}

}  // namespace th::kit
