// Push notifications: starts the push client before the first frame, logs what arrives, and hands
// a download offer from an opened notification to the gift-install offers. manualNotification
// has the service send this device a test notification thirty seconds later.
#pragma once

#include <functional>
#include <string>

#include "engine/describe.h"
#include "platform/push_client.h"

namespace th {

class OneSignalManager : public Behaviour {
    TH_BEHAVIOUR(OneSignalManager)
public:
    static void describe(TypeBuilder<OneSignalManager>& b);

    static Ref<OneSignalManager> mee;

    // The push app id: a 36-character lower-case UUID; the operator's setting when given.
    std::string M_ID = "6f1c2d3e-4b5a-4c7d-8e9f-0a1b2c3d4e5f";

    void onStart() override;
    void manualNotification();

    static void HandleNotificationReceived(const PushNotification& notification);
    static void HandleNotificationOpened(const PushNotification& result);
    void OneSignal_subscriptionObserver(const PushSubscriptionChange& change);
    void OneSignal_permissionObserver(const PushPermissionChange& change);

    // The test request, with the send time in the "U" pattern, e.g. "Thursday, 24 December 2026
    // 14:30:05". Public for tests.
    static std::string testRequestJson(const std::string& userId, long long sendAfterUnixSeconds);
    static std::string universalFullDateTime(long long unixSeconds);

private:
    PushClient* client();
};

}  // namespace th
