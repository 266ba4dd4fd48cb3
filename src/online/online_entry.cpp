// The module's entry point: the table of what it offers (engine/online_module.h).
#include <memory>

#include "engine/online_module.h"
#include "online/curl_address.h"
#include "online/curl_blocking_post.h"
#include "online/curl_smtp_submit.h"
#include "online/curl_web_transport.h"
#include "online/host_log.h"
#include "online/libnotify_desktop_presenter.h"
#include "online/mosquitto_session.h"

namespace {

th::OnlineApi makeApi() {
    th::OnlineApi api;
    api.version = th::kOnlineModuleVersion;
    api.makeWebTransport = &th::online::makeCurlWebTransport;
    api.addressRefusal = &th::online::curlAddressRefusal;
    api.clickHouseInsertUrl = &th::online::curlClickHouseInsertUrl;
    api.blockingHttpPost = &th::online::curlBlockingHttpPost;
    api.submitMail = &th::online::curlSubmitMail;
    api.openMqttSession = &th::online::openMosquittoSession;
    api.makeDesktopNotifications = [](const std::string& appName) -> std::unique_ptr<th::NotificationPresenter> {
        return std::make_unique<th::online::LibnotifyDesktopPresenter>(appName);
    };
    return api;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const th::OnlineApi* trailhaul_online_api(const th::OnlineHost* host) {
    static const th::OnlineApi api = makeApi();
    if (!host || host->version != th::kOnlineModuleVersion) return &api;  // the caller sees the mismatch
    th::online::useHostLog(host->log);
    // Once, before any thread of the module makes a handle.
    th::online::curlGlobalInitOnce();
    return &api;
}
