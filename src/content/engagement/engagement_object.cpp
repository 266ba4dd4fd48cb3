#include "content/engagement/engagement_object.h"

#include "engine/runtime.h"
#include "services/firebase_analysis.h"
#include "services/manage_notifications.h"
#include "services/one_signal_manager.h"

namespace th::content {

void buildEngagementObject(Runtime& runtime) {
    // One per process: a later load of the first scene keeps the object that survived.
    if (runtime.findByName("Engagement")) return;
    SceneObject& engagement = runtime.createObject("Engagement");
    engagement.add<ManageNotifications>();
    engagement.add<OneSignalManager>();
    engagement.add<FirebaseAnalysis>();
    runtime.keepAcrossLoads(engagement);
}

}  // namespace th::content
