// Reading typed members of the kit's JSON data files, with the first error kept and its path.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"

namespace th::kit {

// Parses text; nullopt and a message in error when it is not JSON.
std::optional<nlohmann::json> parseJson(const std::string& text, std::string* error);
// Reads a whole file; nullopt and a message when it cannot be read.
std::optional<std::string> readTextFile(const std::string& path, std::string* error);

// Each getter returns the fallback when the member is absent. A member of the wrong type or out
// of range records an error (only the first one is kept) and also returns the fallback.
class JsonFields {
   public:
    JsonFields(const nlohmann::json& object, std::string path, std::string* error);

    float number(const char* key, float fallback, float min, float max);
    int integer(const char* key, int fallback, int min, int max);
    bool boolean(const char* key, bool fallback);
    std::string text(const char* key, std::string fallback);
    // An array of numbers; required members record an error when absent.
    std::vector<float> numbers(const char* key, float min, float max, bool required);
    // [x, z] or [x, y, z], each coordinate within +-kMaxCoordinate.
    std::optional<Vec3> point(const nlohmann::json& value, const std::string& where);
    // Metres: far beyond any terrain, and small enough that float arithmetic on it stays finite.
    static constexpr float kMaxCoordinate = 1e6f;
    bool has(const char* key) const;
    const nlohmann::json* member(const char* key) const;

    bool ok() const { return ok_; }
    void fail(const std::string& where, const std::string& what);
    std::string at(const char* key) const { return path_ + "." + key; }

   private:
    const nlohmann::json& object_;
    std::string path_;
    std::string* error_;
    bool ok_ = true;
};

}  // namespace th::kit
