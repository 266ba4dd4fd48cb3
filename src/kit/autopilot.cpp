// Route following: pure-pursuit steering, speed planned from the bends ahead and the next stop,
// binary throttle and brake like a keyboard, and backing out when stuck.
#include "kit/autopilot.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/runtime.h"

namespace th {
namespace {

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }
float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
float toDegrees(float radians) { return radians * 180.0f / kPi; }

// Signed angle in degrees from direction a to direction b about +y (positive: b is to the right).
float turnDegrees(Vec3 a, Vec3 b) {
    return toDegrees(std::atan2(a.z * b.x - a.x * b.z, a.x * b.x + a.z * b.z));
}

}  // namespace

const char* AutopilotDriver::phaseName(Phase phase) {
    switch (phase) {
        case Phase::Idle:
            return "Idle";
        case Phase::Driving:
            return "Driving";
        case Phase::Stopping:
            return "Stopping";
        case Phase::Waiting:
            return "Waiting";
        case Phase::Recovering:
            return "Recovering";
        case Phase::Done:
            return "Done";
    }
    return "?";
}

void AutopilotDriver::setRoute(std::vector<Waypoint> route) {
    route_ = std::move(route);
    arc_.assign(route_.size(), 0);
    for (std::size_t i = 1; i < route_.size(); ++i)
        arc_[i] = arc_[i - 1] + flatDistance(route_[i - 1].position, route_[i].position);
    served_.assign(route_.size(), false);
    nextStop_.assign(route_.size(), -1);
    for (std::size_t i = route_.size(); i-- > 0;)
        nextStop_[i] = route_[i].stop ? int(i) : (i + 1 < route_.size() ? nextStop_[i + 1] : -1);
    segment_ = 0;
    along_ = 0;
    timer_ = stuckTime_ = wrongWayTime_ = 0;
    detourOffset_ = 0;
    phase_ = route_.size() >= 2 ? Phase::Driving : Phase::Idle;
}

float AutopilotDriver::segmentParam(Vec3 p, int segment) const {
    const Vec3 a = flat(route_[std::size_t(segment)].position),
               b = flat(route_[std::size_t(segment) + 1].position);
    const Vec3 ab = b - a;
    const float len2 = ab.dot(ab);
    return len2 > 0 ? (flat(p) - a).dot(ab) / len2 : 1.0f;
}

float AutopilotDriver::distanceToSegment(Vec3 p, int segment) const {
    const float t = std::clamp(segmentParam(p, segment), 0.0f, 1.0f);
    const Vec3 a = route_[std::size_t(segment)].position, b = route_[std::size_t(segment) + 1].position;
    return flatDistance(p, a + (b - a) * t);
}

Vec3 AutopilotDriver::pointAt(float along) const {
    std::size_t cursor = std::size_t(std::max(segment_, 0));
    return pointAt(along, cursor);
}

Vec3 AutopilotDriver::pointAt(float along, std::size_t& cursor) const {
    along = std::clamp(along, 0.0f, arc_.back());
    std::size_t i = cursor;
    while (i + 2 < route_.size() && arc_[i + 1] < along) ++i;
    cursor = i;
    const float len = arc_[i + 1] - arc_[i];
    const float t = len > 0 ? std::clamp((along - arc_[i]) / len, 0.0f, 1.0f) : 1.0f;
    return flat(route_[i].position + (route_[i + 1].position - route_[i].position) * t);
}

int AutopilotDriver::pendingStop() const {
    // From stop to stop past the served ones.
    for (std::size_t i = std::size_t(segment_) + 1; i < route_.size();) {
        const int stop = nextStop_[i];
        if (stop < 0) return -1;
        if (!served_[std::size_t(stop)]) return stop;
        i = std::size_t(stop) + 1;
    }
    return -1;
}

float AutopilotDriver::plannedSpeedKmh(float along, float speedMs) const {
    // Bends: total heading change over the stretch the truck covers in the next few seconds.
    const float preview = std::clamp(8.0f + 2.5f * std::fabs(speedMs), 12.0f, 40.0f);
    float turn = 0;
    // The points lie further and further along: each walk goes on from the last one's segment.
    std::size_t cursor = std::size_t(std::max(segment_, 0));
    Vec3 prev = pointAt(along, cursor), dir{0, 0, 0};
    float dirLength = 0;  // dir.length(), kept from when dir was the step
    for (float d = 5.0f; d <= preview; d += 5.0f) {
        const Vec3 next = pointAt(along + d, cursor);
        const Vec3 step = next - prev;
        const float stepLength = step.length();
        if (stepLength < 1e-3f) break;
        if (dirLength > 0) turn += std::fabs(turnDegrees(dir, step));
        dir = step;
        dirLength = stepLength;
        prev = next;
    }
    float target = tuning.cruiseKmh * std::clamp(1.0f - turn / 110.0f, 0.0f, 1.0f);
    target = std::max(target, std::min(tuning.cornerKmh, tuning.cruiseKmh));
    // Room to brake before the next stop or the end of the route.
    const int stop = pendingStop();
    const float end = stop >= 0 ? arc_[std::size_t(stop)] : arc_.back();
    const float room = std::max(end - along - 0.5f * tuning.stopRadius, 0.0f);
    return std::min(target, std::sqrt(2.0f * tuning.brakingDecel * room) * 3.6f + 2.0f);
}

DriveCommand AutopilotDriver::tapReverse(DriveCommand command) {
    command.toggleReverse = true;
    reverseEngaged_ = !reverseEngaged_;
    return command;
}

DriveCommand AutopilotDriver::update(const DriveState& state, float dt) {
    DriveCommand cmd;
    if (phase_ == Phase::Idle || route_.size() < 2) return cmd;
    const float speedKmh = state.forwardSpeed * 3.6f;
    const bool standing = std::fabs(speedKmh) < 0.8f;
    const int last = int(route_.size()) - 1;

    // Put somewhere else (a respawn, a long detour): take up the route at the nearest segment
    // up to the next pending stop.
    if (distanceToSegment(state.position, segment_) > 12.0f) {
        const int limit = pendingStop() >= 0 ? pendingStop() - 1 : last - 1;
        int best = segment_;
        for (int s = 0; s <= limit; ++s)
            if (distanceToSegment(state.position, s) < distanceToSegment(state.position, best)) best = s;
        segment_ = best;
    }
    // Progress along the route; a stop waypoint is never passed before it is served.
    while (segment_ < last - 1 && segmentParam(state.position, segment_) > 1.0f) {
        const int reached = segment_ + 1;
        if (route_[std::size_t(reached)].stop && !served_[std::size_t(reached)]) break;
        ++segment_;
    }
    const float t = std::clamp(segmentParam(state.position, segment_), 0.0f, 1.0f);
    along_ =
        arc_[std::size_t(segment_)] + t * (arc_[std::size_t(segment_) + 1] - arc_[std::size_t(segment_)]);

    // The end counts once the last segment is reached (a loop ends where it starts).
    if (phase_ != Phase::Done && segment_ == last - 1 &&
        (flatDistance(state.position, route_.back().position) < tuning.arriveRadius ||
         segmentParam(state.position, segment_) > 1.0f))
        phase_ = Phase::Done;
    const int stop = pendingStop();
    if (phase_ == Phase::Driving && stop >= 0 &&
        (flatDistance(state.position, route_[std::size_t(stop)].position) < tuning.stopRadius ||
         (stop == segment_ + 1 && segmentParam(state.position, segment_) > 1.0f)))
        phase_ = Phase::Stopping;

    switch (phase_) {
        case Phase::Done:
            cmd.vertical = -1.0f;
            return cmd;
        case Phase::Stopping:
            cmd.vertical = -1.0f;
            if (std::fabs(speedKmh) < 0.3f) {
                phase_ = Phase::Waiting;
                timer_ = 0;
            }
            return cmd;
        case Phase::Waiting:
            cmd.vertical = -1.0f;
            timer_ += dt;
            if (stop >= 0 && timer_ >= route_[std::size_t(stop)].stopSeconds) {
                served_[std::size_t(stop)] = true;
                phase_ = Phase::Driving;
                stuckTime_ = 0;
            }
            return cmd;
        case Phase::Recovering:
            timer_ += dt;
            cmd.vertical = 1.0f;  // throttle with the reverse toggle on: backwards
            // Backing with the wheels turned one way swings the nose the other way.
            cmd.horizontal = -detourSide_;
            if (timer_ >= tuning.reverseSeconds) {
                phase_ = Phase::Driving;
                stuckTime_ = wrongWayTime_ = 0;
                detourOffset_ = detourSide_ * std::min(3.0f + 1.5f * float((recoveries_ - 1) / 2), 8.0f);
                detourEnd_ = stuckAlong_ + 12.0f;
                cmd.vertical = 0;
                return tapReverse(cmd);
            }
            return cmd;
        default:
            break;
    }

    // Pure pursuit towards a point ahead on the route (never past a pending stop).
    float look = std::clamp(6.0f + 0.6f * std::fabs(state.forwardSpeed), 6.0f, 18.0f);
    if (stop >= 0) look = std::min(look, std::max(arc_[std::size_t(stop)] - along_, 1.0f));
    Vec3 aim = pointAt(along_ + look);
    if (detourOffset_ != 0) {
        const float fade = std::clamp(1.0f - (along_ - detourEnd_) / 10.0f, 0.0f, 1.0f);
        if (fade <= 0) detourOffset_ = 0;
        Vec3 dir = pointAt(along_ + look + 1.0f) - pointAt(along_ + look - 1.0f);
        const float len = dir.length();
        if (len > 1e-3f) aim = aim + Vec3{dir.z, 0, -dir.x} * (detourOffset_ * fade / len);
    }
    const Vec3 local = state.rotation.inverse().rotate(aim - flat(state.position));
    const float alpha = std::atan2(local.x, local.z);
    const float distance = std::max(std::hypot(local.x, local.z), 1.0f);
    float steerDeg = toDegrees(std::atan(2.0f * tuning.wheelBase * std::sin(alpha) / distance));
    if (std::fabs(alpha) > kPi / 2) steerDeg = std::copysign(tuning.maxSteerAngle, alpha);
    // The controller gives less lock at speed; ask for more to get the angle wanted.
    const float share = std::clamp(std::fabs(speedKmh) / std::max(tuning.topSpeedKmh, 1.0f), 0.0f, 1.0f);
    cmd.horizontal = std::clamp(steerDeg / (tuning.maxSteerAngle * (1.0f - 0.5f * share)), -1.0f, 1.0f);

    float target = plannedSpeedKmh(along_, state.forwardSpeed);
    if (std::fabs(toDegrees(alpha)) > 35.0f) target = std::min(target, tuning.cornerKmh);
    if (speedKmh < target - 1.0f)
        cmd.vertical = 1.0f;
    else if (speedKmh > target + 6.0f)
        cmd.vertical = -1.0f;
    lastSteer_ = cmd.horizontal;

    // Throttle on but going backwards: the reverse toggle is not what it believed.
    const bool throttle = cmd.vertical > 0;
    wrongWayTime_ = throttle && speedKmh < -2.0f ? wrongWayTime_ + dt : 0.0f;
    if (wrongWayTime_ > 1.2f) {
        // The toggle was the other way round: one tap makes it what it was believed to be.
        wrongWayTime_ = 0;
        cmd.vertical = 0;
        cmd.toggleReverse = true;
        return cmd;
    }
    // Throttle on and not moving: back out for a moment.
    stuckTime_ = throttle && throttleWasOn_ && standing ? stuckTime_ + dt : 0.0f;
    throttleWasOn_ = throttle;
    if (stuckTime_ > tuning.stuckSeconds) {
        ++recoveries_;
        phase_ = Phase::Recovering;
        timer_ = 0;
        stuckAlong_ = along_;
        // Around the side it was steering to, else alternately right and left.
        detourSide_ =
            std::fabs(lastSteer_) > 0.2f ? std::copysign(1.0f, lastSteer_) : (recoveries_ % 2 ? 1.0f : -1.0f);
        cmd.vertical = 0;
        return tapReverse(cmd);
    }
    return cmd;
}

void Autopilot::setRoute(std::vector<Waypoint> route) {
    driver_.setRoute(std::move(route));
    finished = false;
    waypointIndex = driver_.nextWaypoint();
    phase = AutopilotDriver::phaseName(driver_.phase());
}

void Autopilot::SetRoute(const std::string& text) {
    std::vector<Waypoint> route;
    std::stringstream all(text);
    std::string item;
    while (std::getline(all, item, ';')) {
        std::istringstream in(item);
        std::vector<float> numbers;
        for (float v; in >> v;) numbers.push_back(v);
        if (!in.eof()) {
            Log::warning("Autopilot: cannot read waypoint \"" + item + "\"; route kept");
            return;
        }
        if (numbers.empty()) continue;  // blank entry
        if (numbers.size() > 3 || numbers.size() < 2 ||
            !std::all_of(numbers.begin(), numbers.end(), [](float v) { return std::isfinite(v); })) {
            Log::warning("Autopilot: a waypoint is \"x z\" or \"x z seconds\", got \"" + item +
                         "\"; route kept");
            return;
        }
        Waypoint w;
        w.position = {numbers[0], 0, numbers[1]};
        if (numbers.size() == 3) {
            w.stop = true;
            w.stopSeconds = std::max(numbers[2], 0.0f);
        }
        route.push_back(w);
    }
    if (route.size() < 2) {
        Log::warning("Autopilot: a route needs at least two waypoints; route kept");
        return;
    }
    setRoute(std::move(route));
}

void Autopilot::onFixedUpdate() {
    VehicleController* truck = vehicle.get();
    if (!truck || truck->object().markedForDestruction()) {
        truck = runtime().findObjectOfType<VehicleController>();
        vehicle = truck ? truck->ref<VehicleController>() : Ref<VehicleController>();
    }
    if (keyHeld_) {
        input().releaseKey(reverseKey);
        keyHeld_ = false;
    }
    if (!truck) return;
    AutopilotTuning& tune = driver_.tuning;
    tune.cruiseKmh = cruiseKmh;
    tune.wheelBase = truck->model().wheelBase;
    tune.maxSteerAngle = truck->maxSteerAngle;
    tune.topSpeedKmh = truck->topSpeed;
    const Transform& t = truck->object().transform();
    const DriveCommand cmd =
        driver_.update({t.position(), t.rotation(), truck->forwardSpeedKmh() / 3.6f}, deltaTime());
    if (driver_.phase() == AutopilotDriver::Phase::Idle) return;  // no route: leave the axes to others
    input().setAxis("Horizontal", cmd.horizontal);
    input().setAxis("Vertical", cmd.vertical);
    if (cmd.toggleReverse) {
        input().pressKey(reverseKey);
        keyHeld_ = true;
    }
    waypointIndex = driver_.nextWaypoint();
    finished = driver_.finished();
    recoveries = driver_.recoveries();
    phase = AutopilotDriver::phaseName(driver_.phase());
}

void Autopilot::onDisable() {
    input().setAxis("Horizontal", 0);
    input().setAxis("Vertical", 0);
    if (keyHeld_) input().releaseKey(reverseKey);
    keyHeld_ = false;
}

}  // namespace th
