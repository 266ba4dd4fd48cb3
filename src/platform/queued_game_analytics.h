// The game-analytics client over an analytics queue: each ad event becomes one queued event
// "ad_event" with its four values and this device's id, uploaded like the mobile client's.
#pragma once

#include <memory>

#include "engine/log.h"
#include "engine/services.h"
#include "platform/analytics_queue.h"
#include "platform/game_analytics.h"

namespace th {

class QueuedGameAnalytics : public GameAnalytics, public FinishesInBackground {
public:
    void beginFinishing() override { queue_->beginFinishing(); }
    // userId: the id every ad event is reported under (the device's id in the game).
    QueuedGameAnalytics(std::shared_ptr<AnalyticsQueue> queue, std::string userId)
        : queue_(std::move(queue)), userId_(std::move(userId)) {}

    // Its settings (the collector, the queue file) came with the queue.
    void initialise() override { initialised_ = true; }
    void adEvent(const AdAnalyticsEvent& e) override {
        if (!initialised_) return;  // as the client: nothing is recorded before initialisation
        queue_->enqueue(
            {"ad_event", {{"action", e.action}, {"type", e.type}, {"network", e.network}, {"placement", e.placement}}, {}, userId_, 0});
    }
    AnalyticsQueue& queue() { return *queue_; }

private:
    std::shared_ptr<AnalyticsQueue> queue_;
    std::string userId_;
    bool initialised_ = false;
};

}  // namespace th
