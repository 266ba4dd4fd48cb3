// The game-analytics client the ad layer reports to: initialised once, then ad events of four
// values. Here a recording implementation (console `analytics`, tests); the real event queue
// sits behind the same interface.
#pragma once

#include <string>
#include <vector>

#include "platform/bounded_record.h"

namespace th {

struct AdAnalyticsEvent {
    std::string action;     // "show"
    std::string type;       // "interstitial"
    std::string network;    // "ironsource", "UnityAds", "Admob"
    std::string placement;  // " IS-done", ...
    bool operator==(const AdAnalyticsEvent&) const = default;
};

// Found through runtime().services().find<GameAnalytics>(); absent means nothing is reported.
class GameAnalytics {
public:
    virtual ~GameAnalytics() = default;
    // Reads the client's own settings and starts it.
    virtual void initialise() = 0;
    virtual void adEvent(const AdAnalyticsEvent& event) = 0;
};

class RecordingGameAnalytics : public GameAnalytics {
public:
    void initialise() override { ++initialisations; }
    void adEvent(const AdAnalyticsEvent& event) override { record_.add(event); }
    void clear() { record_.clear(); }
    // The newest BoundedRecord::kLimit events, oldest first.
    const std::vector<AdAnalyticsEvent>& events() const { return record_.entries(); }
    std::size_t dropped() const { return record_.dropped(); }

    int initialisations = 0;

private:
    BoundedRecord<AdAnalyticsEvent> record_;
};

}  // namespace th
