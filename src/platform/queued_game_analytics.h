// The game-analytics client over an analytics queue: each ad event becomes one queued event
// "ad_event" with its four values, uploaded like the mobile client's.
#pragma once

#include <memory>

#include "engine/log.h"
#include "platform/analytics_queue.h"
#include "platform/game_analytics.h"

namespace th {

class QueuedGameAnalytics : public GameAnalytics {
public:
    explicit QueuedGameAnalytics(std::shared_ptr<AnalyticsQueue> queue) : queue_(std::move(queue)) {}

    // Its settings (the collector, the queue file) came with the queue.
    void initialise() override { initialised_ = true; }
    void adEvent(const AdAnalyticsEvent& e) override {
        if (!initialised_) return;  // as the client: nothing is recorded before initialisation
        queue_->enqueue(
            {"ad_event", {{"action", e.action}, {"type", e.type}, {"network", e.network}, {"placement", e.placement}}, {}, {}, 0});
    }
    AnalyticsQueue& queue() { return *queue_; }

private:
    std::shared_ptr<AnalyticsQueue> queue_;
    bool initialised_ = false;
};

}  // namespace th
