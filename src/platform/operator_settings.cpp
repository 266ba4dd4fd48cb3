// Layered reading of the operator's settings files, and their display with secrets hidden.
#include "platform/operator_settings.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/describe.h"
#include "engine/log.h"
#include "engine/outside_input.h"
#include "engine/runtime.h"
#include "engine/user_folders.h"

namespace th {

namespace {

using Json = nlohmann::ordered_json;

// Maps a setting's C++ type to the kind listed by settingInfos. Anything other than int or double
// falls through to Text, so a new setting type needs its own branch here as well as store,
// checkRange and shownValue overloads.
template <class T>
constexpr SettingKind kindOf() {
    if constexpr (std::is_same_v<T, int>)
        return SettingKind::Integer;
    else if constexpr (std::is_same_v<T, double>)
        return SettingKind::Number;
    else
        return SettingKind::Text;
}

// Stores one member into its field; an empty result means it fitted.
std::string store(std::string& field, const Json& value) {
    if (!value.is_string()) return "expected a string";
    field = value.get<std::string>();
    return {};
}

// Every int setting is held to the port range, so an int that is not a port would need a different
// check. 587.0 is refused too, because JSON with a decimal point is not an integer.
std::string store(int& field, const Json& value) {
    if (!value.is_number_integer()) return "expected an integer";
    // Checked as long long before narrowing: 65536 is refused here instead of being cut down to
    // fit. An unsigned value too large for long long turns negative and fails the lower bound.
    const auto n = value.get<long long>();
    if (n < 1 || n > 65535) return "expected a port from 1 to 65535";
    field = static_cast<int>(n);
    return {};
}

std::string store(double& field, const Json& value) {
    // Whole numbers count as numbers, so both 30 and 30.0 are accepted. Zero passes here; for a
    // time-out, checkRange decides afterwards.
    if (!value.is_number()) return "expected a number";
    const double n = value.get<double>();
    if (!std::isfinite(n) || n < 0) return "expected a number of seconds, at least 0";
    field = n;
    return {};
}

// The time-outs are picked by name. A new one must be added here, or it gets only the finite and
// non-negative check in store, as Addtoadddelay does.
bool isTimeoutSetting(const std::string& key) {
    return key == "httpConnectTimeout" || key == "httpTimeout" || key == "smtpTimeout";
}

// A time-out below 0.1 s would round to 0 ("wait for ever" to libcurl) or end every request at
// once; above 600 s a stalled server holds a request for longer than anyone waits.
std::string checkRange(const char* key, double value) {
    if (isTimeoutSetting(key) && !outside::timeoutInRange(value)) {
        char range[64];
        std::snprintf(range, sizeof range, "%g to %g", outside::kMinTimeoutSeconds, outside::kMaxTimeoutSeconds);
        return std::string("expected seconds from ") + range;
    }
    return {};
}

// Strings and ints have no further range, but the overloads must exist because applyMember expands
// the same code for each setting type.
std::string checkRange(const char*, const std::string&) { return {}; }
std::string checkRange(const char*, int) { return {}; }

std::string shownValue(const std::string& v) { return th::quoted(v); }
std::string shownValue(int v) { return std::to_string(v); }
// %g drops trailing zeros, so 30.0 reads as 30 in messages, where std::to_string would give
// 30.000000.
std::string shownValue(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Returns the reason a value was refused, or empty. known turns false only when no declared key
// matches, so a refused value still counts as known. Keys are compared exactly, including case.
std::string applyMember(OperatorSettings& s, const std::string& key, const Json& value, bool& known) {
    known = true;
#define TH_SETTING_APPLY(type, name, value_, secret, meaning)      \
    if (key == #name) {                                            \
        type candidate = s.name;                                   \
        if (std::string e = store(candidate, value); !e.empty())   \
            return e;                                              \
        if (std::string e = checkRange(#name, candidate); !e.empty()) \
            return e + "; keeping " + shownValue(s.name);          \
        s.name = candidate;                                        \
        return {};                                                 \
    }
    // Expands to one if block per declared setting. The value goes into a copy first, so a refused
    // one leaves the field alone: httpTimeout 0.05 passes store, fails checkRange, and the message
    // ends with "keeping 30" if the default was still set. Strings never fail checkRange, so no
    // secret is printed that way.
    TH_OPERATOR_SETTINGS(TH_SETTING_APPLY)
#undef TH_SETTING_APPLY
    known = false;
    return {};
}

// A failed stat counts as absent whatever the cause. A directory counts as present, and reading it
// is left to readSettingsFile.
bool fileExists(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

const std::vector<SettingInfo>& settingInfos() {
    static const std::vector<SettingInfo> infos = {
#define TH_SETTING_INFO(type, key, value, secret, meaning) {#key, kindOf<type>(), secret, meaning},
        TH_OPERATOR_SETTINGS(TH_SETTING_INFO)
#undef TH_SETTING_INFO
    };
    return infos;
}

std::string OperatorSettings::toShownJson() const {
    Json shown = Json::object();
#define TH_SETTING_SHOW(type, key, value, secret, meaning) \
    if (secret)                                           \
        shown[#key] = "***";                              \
    else                                                  \
        shown[#key] = key;
    // A secret reads "***" even when it is empty, so the output does not tell whether one is set.
    TH_OPERATOR_SETTINGS(TH_SETTING_SHOW)
#undef TH_SETTING_SHOW
    return shown.dump();
}

std::string applySettingsText(OperatorSettings& settings, const std::string& text, const std::string& source,
                              std::vector<std::string>* warnings) {
    // Measured on the raw text, before the parser builds a tree from it.
    if (outside::jsonNestingDepth(text) > outside::kMaxJsonDepth)
        return "settings " + source + ": nested deeper than " + std::to_string(outside::kMaxJsonDepth) + " levels";
    // With exceptions switched off, bad JSON comes back as a discarded value, which has to be
    // tested before root is used.
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded()) return "settings " + source + ": not valid JSON";
    if (!root.is_object()) return "settings " + source + ": expected a JSON object of settings";
    // The ordered JSON type keeps the members in file order, which decides what stays applied
    // after an error. With smtpPort 2525, then httpTimeout "fast", then smtpHost, the port is set,
    // the time-out is reported and the host is never reached.
    for (const auto& [key, value] : root.items()) {
        bool known = false;
        const std::string problem = applyMember(settings, key, value, known);
        if (!problem.empty()) return "settings " + source + ": " + key + ": " + problem;
        if (!known && warnings) warnings->push_back("settings " + source + ": unknown key " + key + " ignored");
    }
    return {};
}

std::string applySettingsFile(OperatorSettings& settings, const std::string& path, std::vector<std::string>* warnings) {
    std::string text;
    if (std::string error = readSettingsFile(path, text); !error.empty()) return "settings " + path + ": " + error;
    return applySettingsText(settings, text, path, warnings);
}

std::string readSettingsFile(const std::string& path, std::string& text) {
    return outside::readBoundedFile(path, outside::kMaxSettingsFileBytes, text);
}

// The user's own file must stay first: loadOperatorSettings treats index 0 as the optional one.
std::vector<std::string> settingsSearchPath(const std::string& flagPath) {
    std::vector<std::string> paths;
    paths.push_back(userConfigFolder() + "/trailhaul/settings.json");
    if (std::string named = environmentValue("TRAILHAUL_SETTINGS"); !named.empty()) paths.push_back(named);
    if (!flagPath.empty()) paths.push_back(flagPath);
    return paths;
}

// One settings object passes through all the files, so a later file replaces only the members it
// names. If the user's file sets smtpPort to 2525 and the flag's file sets only httpTimeout to 60,
// both values hold.
OperatorSettings loadOperatorSettings(const std::string& flagPath, std::vector<std::string>* problems) {
    OperatorSettings settings;
    const std::vector<std::string> paths = settingsSearchPath(flagPath);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // The user's own file is optional; a file named by the environment or a flag is not.
        if (i == 0 && !fileExists(paths[i])) continue;
        std::vector<std::string> warnings;
        // An error ends this file only. Members applied before it remain, and warnings gathered up
        // to that point are still reported.
        const std::string error = applySettingsFile(settings, paths[i], &warnings);
        for (const std::string& w : warnings) {
            Log::warning(w);
            if (problems) problems->push_back(w);
        }
        if (!error.empty()) {
            Log::error(error);
            if (problems) problems->push_back(error);
        } else {
            Log::info("settings: read " + paths[i]);
        }
    }
    return settings;
}

const OperatorSettings& operatorSettings(Runtime& runtime) {
    // Built from the declared defaults alone; no settings file is read here.
    static const OperatorSettings defaults;
    const OperatorSettings* provided = runtime.services().find<OperatorSettings>();
    return provided ? *provided : defaults;
}

}  // namespace th
