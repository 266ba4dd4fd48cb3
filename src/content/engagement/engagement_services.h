// Chooses and provides the engagement services (mail, reminders, push, analytics) from the
// operator settings. Services a test or a program provided beforehand are kept.
#pragma once

namespace th {
class Runtime;
}

namespace th::content {

enum class EngagementMode {
    Headless,  // the console: reminders and shown notifications are recorded for commands to read
    Desktop,   // a player's machine: systemd user timers and the desktop's notification service
};

void provideEngagementServices(Runtime& runtime, EngagementMode mode);

}  // namespace th::content
