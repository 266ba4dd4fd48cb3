// The online module: everything that speaks to the network or the desktop session through a large
// library (libcurl, libmosquitto, libnotify) is built into trailhaul-online.so and loaded on first
// use, so a process that stays offline (the default headless run, --help, the console's offline
// start) never asks the dynamic loader for those libraries and the fifty-odd they pull in.
//
// loadOnlineModule() opens the module the first time it is called and blocks while doing so (a few
// milliseconds of relocation): call it on a worker thread, never on the main thread in a frame.
// The module is looked for beside the running program, then in ../libexec/trailhaul/ (the
// installed layout). When it is missing or broken, one error line says why and every online
// service fails as an unreachable server does: the game plays on offline.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace th {

enum class LogLevel;
class WebTransport;
struct BlockingPostReply;
struct SmtpSettings;
struct MailOutcome;
class NotificationPresenter;
class MqttSession;
struct MqttSessionSettings;
struct MqttSessionEvents;

// Raised with every change to the tables below or to a type they pass: the program and the module
// are built together, and a module from another build is refused instead of misread.
inline constexpr int kOnlineModuleVersion = 1;
inline constexpr const char* kOnlineModuleFile = "trailhaul-online.so";
inline constexpr const char* kOnlineModuleEntry = "trailhaul_online_api";

// What the program lends the module: its log, so the module's lines reach the program's sinks.
struct OnlineHost {
    int version = kOnlineModuleVersion;
    void (*log)(LogLevel level, std::string_view text) = nullptr;
};

// The module's factories and functions. Each may block on the network: worker threads only
// (makeWebTransport and makeDesktopNotifications return at once; their objects run threads of
// their own).
struct OnlineApi {
    int version = kOnlineModuleVersion;
    std::unique_ptr<WebTransport> (*makeWebTransport)() = nullptr;
    // webAddressRefusal's rule read with libcurl's own parser, the one the transfer will use.
    std::string (*addressRefusal)(const std::string& url) = nullptr;
    std::string (*clickHouseInsertUrl)(const std::string& url, const std::string& table) = nullptr;
    BlockingPostReply (*blockingHttpPost)(const std::string& url, const std::string& contentType,
                                          const std::string& body, double timeoutSeconds,
                                          const std::atomic<bool>& abort, bool keepAnswer, const std::string& user,
                                          const std::string& password) = nullptr;
    // payload: the whole message text (SmtpMailSender::formatMessage); from and to as bare addresses.
    MailOutcome (*submitMail)(const SmtpSettings& settings, const std::string& from, const std::string& to,
                              const std::string& payload, const std::atomic<bool>& abort) = nullptr;
    // Null with the reason in error when the client cannot be made.
    std::unique_ptr<MqttSession> (*openMqttSession)(const MqttSessionSettings& settings, MqttSessionEvents events,
                                                    std::string& error) = nullptr;
    std::unique_ptr<NotificationPresenter> (*makeDesktopNotifications)(const std::string& appName) = nullptr;
};

// The module, loaded once per process; null when it cannot be used (the reason was logged once).
const OnlineApi* loadOnlineModule();
// Whether the module's file is where loadOnlineModule looks (a look at the folders, no load); after
// a load, whether that load succeeded.
bool onlineModulePresent();
// Why the module cannot be used, or empty (also before the first load).
std::string onlineModuleFailure();

}  // namespace th

extern "C" {
// The module's one entry point.
using TrailhaulOnlineEntry = const th::OnlineApi* (*)(const th::OnlineHost* host);
}
