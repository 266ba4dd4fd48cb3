// The mobile-analytics client: a dependency check, a collection switch, user properties, a user
// id and events. The real one records into an analytics queue; a test fake records the calls.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/services.h"
#include "platform/analytics_queue.h"

namespace th {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* dependencyStatusName(DependencyStatus status);

using EventParams = std::vector<std::pair<std::string, std::string>>;

// Found through runtime().services().find<MobileAnalytics>().
class MobileAnalytics {
public:
    // The client's predefined names.
    static constexpr const char* kLoginEvent = "login";
    static constexpr const char* kSignUpMethodProperty = "sign_up_method";

    virtual ~MobileAnalytics() = default;
    // Checks (and where it can, fixes) what the client needs; done runs on the main thread.
    virtual void checkAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
    virtual void setAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void setUserProperty(const std::string& name, const std::string& value) = 0;
    virtual void setUserId(const std::string& id) = 0;
    virtual void logEvent(const std::string& name, const EventParams& params = {}) = 0;
};

// Over a queue: available when the queue file opens; events recorded only while collecting.
class QueuedMobileAnalytics : public MobileAnalytics, public FinishesInBackground {
public:
    explicit QueuedMobileAnalytics(std::shared_ptr<AnalyticsQueue> queue) : queue_(std::move(queue)) {}
    void beginFinishing() override { queue_->beginFinishing(); }

    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override;
    void setAnalyticsCollectionEnabled(bool enabled) override { collecting_ = enabled; }
    void setUserProperty(const std::string& name, const std::string& value) override;
    void setUserId(const std::string& id) override { userId_ = id; }
    void logEvent(const std::string& name, const EventParams& params = {}) override;

    AnalyticsQueue& queue() { return *queue_; }

private:
    std::shared_ptr<AnalyticsQueue> queue_;
    bool collecting_ = false;  // off until the game switches it on
    EventParams userProperties_;
    std::string userId_;
};

// Test fake: answers the check with a chosen status and keeps every later call as a line.
class RecordingMobileAnalytics : public MobileAnalytics {
public:
    DependencyStatus answer = DependencyStatus::Available;
    std::vector<std::string> calls;

    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override {
        pending = std::move(done);
    }
    // Delivers the answer, as the client would on a later frame.
    void answerCheck() {
        if (pending) std::exchange(pending, {})(answer);
    }
    void setAnalyticsCollectionEnabled(bool enabled) override {
        calls.push_back(std::string("collection ") + (enabled ? "on" : "off"));
    }
    void setUserProperty(const std::string& name, const std::string& value) override {
        calls.push_back("property " + name + "=" + value);
    }
    void setUserId(const std::string& id) override { calls.push_back("user " + id); }
    void logEvent(const std::string& name, const EventParams& params = {}) override {
        calls.push_back("event " + name + " " + std::to_string(params.size()));
    }

    std::function<void(DependencyStatus)> pending;
};

}  // namespace th
