// The engagement behaviours' object in the first scene, kept across every later load so the mail
// handler and the push client exist for the whole process:
//   Engagement   MailHandler, ManageNotifications, OneSignalManager, FirebaseAnalysis
#pragma once

namespace th {
class Runtime;
}

namespace th::content {

void buildEngagementObject(Runtime& runtime);

}  // namespace th::content
