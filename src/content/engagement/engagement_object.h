// The engagement behaviours' object in the first scene, kept across every later load so the push
// client's handlers exist for the whole process (the mail handler sits on the ad object):
//   Engagement   ManageNotifications, OneSignalManager, FirebaseAnalysis
#pragma once

namespace th {
class Runtime;
}

namespace th::content {

void buildEngagementObject(Runtime& runtime);

}  // namespace th::content
