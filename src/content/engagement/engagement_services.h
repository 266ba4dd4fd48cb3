// Chooses and provides the engagement services (mail, reminders, push, analytics) from the
// operator settings. Services a test or a program provided beforehand are kept.
#pragma once

#include <memory>
#include <string>

#include "platform/analytics_queue.h"

namespace th {
class Runtime;
}

namespace th::content {

enum class EngagementMode {
    Headless,  // the console: reminders and shown notifications are recorded for commands to read
    Desktop,   // a player's machine: systemd user timers and the desktop's notification service
};

void provideEngagementServices(Runtime& runtime, EngagementMode mode);

// The ad layer's game-analytics events, over the same queue machinery as the mobile client.
class GameAnalyticsQueue : public AnalyticsQueue {
public:
    using AnalyticsQueue::AnalyticsQueue;
};

}  // namespace th::content
