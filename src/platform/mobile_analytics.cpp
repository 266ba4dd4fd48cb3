/*
 * Puts the mobile analytics calls on top of an event queue. User properties gather in a list here,
 * and each logged event is queued together with that list and the user id as they stand at that
 * moment, so a property has to be set before the events it should accompany.
 */
#include "platform/mobile_analytics.h"

#include <algorithm>

namespace th {

const char* dependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";
}

// The queue answers only yes or no, so just two of the statuses can come from here, and its text
// is not passed on.
void QueuedMobileAnalytics::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
    queue_->checkAvailable([done = std::move(done)](bool available, const std::string&) {
        done(available ? DependencyStatus::Available : DependencyStatus::UnavailableMissing);
    });
}

// A repeated name is overwritten in place: a=1, b=2, a=3 leaves a=3, b=2.
void QueuedMobileAnalytics::setUserProperty(const std::string& name, const std::string& value) {
    auto it = std::find_if(userProperties_.begin(), userProperties_.end(), [&](const auto& p) { return p.first == name; });
    if (it != userProperties_.end())
        it->second = value;
    else
        userProperties_.emplace_back(name, value);
}

void QueuedMobileAnalytics::logEvent(const std::string& name, const EventParams& params) {
    // Events logged while collection is off are dropped, not kept for later.
    if (!collecting_) return;
    queue_->enqueue({name, params, userProperties_, userId_, 0});
}

}  // namespace th
