// Layered reading of the operator's settings files, and their display with secrets hidden.
#include "platform/operator_settings.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/stat.h>

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/user_folders.h"

namespace th {

namespace {

using Json = nlohmann::ordered_json;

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

std::string store(int& field, const Json& value) {
    if (!value.is_number_integer()) return "expected an integer";
    const auto n = value.get<long long>();
    if (n < 1 || n > 65535) return "expected a port from 1 to 65535";
    field = static_cast<int>(n);
    return {};
}

std::string store(double& field, const Json& value) {
    if (!value.is_number()) return "expected a number";
    const double n = value.get<double>();
    if (!std::isfinite(n) || n < 0) return "expected a number of seconds, at least 0";
    field = n;
    return {};
}

// Time-outs of 0 would mean "wait for ever" to the HTTP and mail clients.
std::string checkPositive(const char* key, double value) {
    const std::string k = key;
    if ((k == "httpConnectTimeout" || k == "httpTimeout" || k == "smtpTimeout") && !(value > 0))
        return "expected a number of seconds above 0";
    return {};
}

std::string checkPositive(const char*, const std::string&) { return {}; }
std::string checkPositive(const char*, int) { return {}; }

std::string applyMember(OperatorSettings& s, const std::string& key, const Json& value, bool& known) {
    known = true;
#define TH_SETTING_APPLY(type, name, value_, secret, meaning)      \
    if (key == #name) {                                            \
        type candidate = s.name;                                   \
        if (std::string e = store(candidate, value); !e.empty())   \
            return e;                                              \
        if (std::string e = checkPositive(#name, candidate); !e.empty()) \
            return e;                                              \
        s.name = candidate;                                        \
        return {};                                                 \
    }
    TH_OPERATOR_SETTINGS(TH_SETTING_APPLY)
#undef TH_SETTING_APPLY
    known = false;
    return {};
}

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
    TH_OPERATOR_SETTINGS(TH_SETTING_SHOW)
#undef TH_SETTING_SHOW
    return shown.dump();
}

std::string applySettingsText(OperatorSettings& settings, const std::string& text, const std::string& source,
                              std::vector<std::string>* warnings) {
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded()) return "settings " + source + ": not valid JSON";
    if (!root.is_object()) return "settings " + source + ": expected a JSON object of settings";
    for (const auto& [key, value] : root.items()) {
        bool known = false;
        const std::string problem = applyMember(settings, key, value, known);
        if (!problem.empty()) return "settings " + source + ": " + key + ": " + problem;
        if (!known && warnings) warnings->push_back("settings " + source + ": unknown key " + key + " ignored");
    }
    return {};
}

std::string applySettingsFile(OperatorSettings& settings, const std::string& path, std::vector<std::string>* warnings) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "settings " + path + ": cannot be read";
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return "settings " + path + ": cannot be read";
    return applySettingsText(settings, text.str(), path, warnings);
}

std::vector<std::string> settingsSearchPath(const std::string& flagPath) {
    std::vector<std::string> paths;
    paths.push_back(userConfigFolder() + "/trailhaul/settings.json");
    if (std::string named = environmentValue("TRAILHAUL_SETTINGS"); !named.empty()) paths.push_back(named);
    if (!flagPath.empty()) paths.push_back(flagPath);
    return paths;
}

OperatorSettings loadOperatorSettings(const std::string& flagPath, std::vector<std::string>* problems) {
    OperatorSettings settings;
    const std::vector<std::string> paths = settingsSearchPath(flagPath);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // The user's own file is optional; a file named by the environment or a flag is not.
        if (i == 0 && !fileExists(paths[i])) continue;
        std::vector<std::string> warnings;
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
    static const OperatorSettings defaults;
    const OperatorSettings* provided = runtime.services().find<OperatorSettings>();
    return provided ? *provided : defaults;
}

}  // namespace th
