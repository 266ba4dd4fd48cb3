// The operator's settings: endpoint addresses, account ids, time-outs and the mail secret, each
// declared once below with its type, default and meaning. Read at start from layered JSON files.
#pragma once

#include <string>
#include <vector>

namespace th {

class Runtime;

// X(type, key, default, secret, meaning). The key is the JSON member name and the field name.
// The defaults name no endpoint: a fresh machine plays offline.
#define TH_OPERATOR_SETTINGS(X)                                                                        \
    X(std::string, gameDataUrl, "", false, "address of this game's data document (https, or http to loopback)") \
    X(std::string, commonDataUrl, "", false, "address of the data document shared by several games")   \
    X(std::string, backendUrl, "", false, "base address of the game backend (login, title data)")      \
    X(std::string, backendTitleId, "TH7", false, "the backend's title id of this game")                 \
    X(double, httpConnectTimeout, 10.0, false, "seconds to connect before a web request fails")        \
    X(double, httpTimeout, 30.0, false, "seconds for a whole web request before it fails")             \
    X(std::string, feedbackMailbox, "", false, "mailbox that receives the players' feedback")          \
    X(std::string, smtpHost, "", false, "SMTP submission host for the feedback mail")                 \
    X(int, smtpPort, 587, false, "SMTP submission port (STARTTLS)")                                    \
    X(std::string, smtpPassword, "", true, "password of the feedback mailbox on the SMTP host")        \
    X(std::string, smtpCaFile, "", false, "CA bundle for the SMTP host; empty: the system's")          \
    X(double, smtpTimeout, 30.0, false, "seconds for one mail before it fails")                        \
    X(std::string, pushBroker, "", false, "push broker as host:port")                                  \
    X(std::string, pushApiUrl, "", false, "address of the push service's request API")                 \
    X(std::string, pushAppId, "", false, "the push service's application id")                          \
    X(std::string, analyticsUrl, "", false, "address the analytics events are uploaded to")            \
    X(std::string, analyticsFormat, "collector", false, "how analytics batches go up: collector (JSON lines) or clickhouse") \
    X(std::string, analyticsTable, "trailhaul.events", false, "ClickHouse table the events go into, as database.table") \
    X(std::string, analyticsUser, "", false, "ClickHouse user (basic authentication); empty: none")  \
    X(std::string, analyticsPassword, "", true, "password of analyticsUser")                          \
    X(std::string, productName, "Trailhaul", false, "the game's name as the player sees it")          \
    X(std::string, packageId, "com.trailhaul.offroad", false, "the game's own store id")                  \
    X(std::string, AppId, "sandbox-googleads-app", false, "application id of the googleads network")                       \
    X(std::string, AdmobId, "sandbox-googleads-interstitial", false, "interstitial unit id of the googleads network")                \
    X(std::string, RewardBasedVideo_Id, "sandbox-googleads-rewarded", false, "rewarded-video unit id of the googleads network")  \
    X(std::string, Admob_bannerId, "sandbox-googleads-banner", false, "banner unit id of the googleads network")               \
    X(std::string, IronId, "sandbox-ironsrcads-app", false, "application key of the ironsrcads network")                    \
    X(std::string, UnityId, "sandbox-unityads-game", false, "game id of the unityads network")                              \
    X(double, Addtoadddelay, 30.0, false, "seconds of cooldown between interstitials")

struct OperatorSettings {
#define TH_SETTING_FIELD(type, key, value, secret, meaning) type key = value;
    TH_OPERATOR_SETTINGS(TH_SETTING_FIELD)
#undef TH_SETTING_FIELD

    // The effective settings as one line of JSON in declaration order; secrets read "***".
    std::string toShownJson() const;
};

enum class SettingKind { Text, Integer, Number };

// One row of the declaration, for listing and documentation.
struct SettingInfo {
    const char* key;
    SettingKind kind;
    bool secret;
    const char* meaning;
};
const std::vector<SettingInfo>& settingInfos();

// Applies the members of one JSON settings file in document order. Returns an empty string when
// the file was read whole; otherwise the error (naming the file), and the members before the bad
// one stay applied. An unknown member is a warning added to warnings and skipped.
std::string applySettingsFile(OperatorSettings& settings, const std::string& path,
                              std::vector<std::string>* warnings = nullptr);
// Reads a settings file whole: a regular file of at most outside::kMaxSettingsFileBytes, opened
// without blocking (outside::readBoundedFile). Returns the reason when it cannot.
std::string readSettingsFile(const std::string& path, std::string& text);
// The same for text already read; source names it in messages.
std::string applySettingsText(OperatorSettings& settings, const std::string& text, const std::string& source,
                              std::vector<std::string>* warnings = nullptr);

// The files read at start, in order (later wins): $XDG_CONFIG_HOME/trailhaul/settings.json (else
// ~/.config/trailhaul/settings.json; skipped when absent), $TRAILHAUL_SETTINGS, the flag value.
std::vector<std::string> settingsSearchPath(const std::string& flagPath);

// Built-in defaults, then each file of the search path. Every problem is logged (error or
// warning) and added to problems when given; reading goes on with the next file.
OperatorSettings loadOperatorSettings(const std::string& flagPath, std::vector<std::string>* problems = nullptr);

// The settings handed to the runtime, or the built-in defaults when none were provided.
const OperatorSettings& operatorSettings(Runtime& runtime);

}  // namespace th
