// An input source that drives a route the way a player at a keyboard would: it writes the
// standard axes "Horizontal" (steering) and "Vertical" (above 0 throttle, below 0 hand brake)
// and taps the reverse key "R" to back out when stuck. Routes are waypoints on the ground;
// a waypoint flagged stop makes it brake to a standstill there and wait.
//
// AutopilotDriver is the plain decision maker (state in, command out); Autopilot is the thin
// behaviour that reads the truck and writes th::Input each physics step, so the values are in
// place before the frame's driving input reads them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/describe.h"
#include "kit/vehicle_controller.h"

namespace th {

struct Waypoint {
    Vec3 position;  // y is ignored: the route is followed on the ground
    bool stop = false;
    float stopSeconds = 0;  // standstill time at a stop waypoint
};

struct DriveState {
    Vec3 position;
    Quat rotation;
    float forwardSpeed = 0;  // m/s along the truck's forward axis, negative when going backwards
};

struct DriveCommand {
    float horizontal = 0;        // -1 full left .. 1 full right
    float vertical = 0;          // 1 throttle, 0 coast, -1 hand brake
    bool toggleReverse = false;  // tap the reverse key this step
};

struct AutopilotTuning {
    float cruiseKmh = 40.0f;
    float cornerKmh = 14.0f;    // the slowest it plans to take a sharp bend
    float arriveRadius = 5.0f;  // the route's end counts as reached within this distance
    float stopRadius = 3.0f;
    float brakingDecel = 2.5f;  // m/s^2 it plans with before stops and the end
    float wheelBase = 3.0f;     // from the truck, for the steering geometry
    float maxSteerAngle = 32.0f;
    float topSpeedKmh = 70.0f;
    float stuckSeconds = 2.0f;    // throttle on and not moving this long means stuck
    float reverseSeconds = 1.8f;  // how long it backs out
};

class AutopilotDriver {
   public:
    enum class Phase { Idle, Driving, Stopping, Waiting, Recovering, Done };

    void setRoute(std::vector<Waypoint> route);
    const std::vector<Waypoint>& route() const { return route_; }
    DriveCommand update(const DriveState& state, float dt);

    AutopilotTuning tuning;
    Phase phase() const { return phase_; }
    bool finished() const { return phase_ == Phase::Done; }
    // The waypoint it is heading for.
    int nextWaypoint() const { return segment_ + 1; }
    int recoveries() const { return recoveries_; }
    // What it believes the keyboard's reverse toggle is (tapped by it, or corrected when the
    // truck goes backwards under throttle).
    bool reverseEngaged() const { return reverseEngaged_; }
    static const char* phaseName(Phase phase);

   private:
    float segmentParam(Vec3 p, int segment) const;
    float distanceToSegment(Vec3 p, int segment) const;
    Vec3 pointAt(float along) const;
    // pointAt for points taken in increasing order: cursor is the segment the last one was
    // found on (start it at segment_), so the walk along the route goes on from there instead of
    // starting again at the truck. The same segment is found, so the same point.
    Vec3 pointAt(float along, std::size_t& cursor) const;
    int pendingStop() const;
    float plannedSpeedKmh(float along, float speedMs) const;
    DriveCommand tapReverse(DriveCommand command);

    std::vector<Waypoint> route_;
    std::vector<float> arc_;  // path length from the first waypoint to each waypoint
    std::vector<bool> served_;
    // Per waypoint, the first stop at or after it (-1 for none): the next pending stop is asked
    // several times a step, and a route follows a road with hundreds of points.
    std::vector<int> nextStop_;
    Phase phase_ = Phase::Idle;
    int segment_ = 0;
    float along_ = 0;
    float timer_ = 0;
    float stuckTime_ = 0;
    float wrongWayTime_ = 0;
    float lastSteer_ = 0;
    // After backing out, the route is followed shifted sideways past the obstacle.
    float detourSide_ = 0;    // +1 right, -1 left, for the current recovery
    float detourOffset_ = 0;  // metres to the right of the route
    float detourEnd_ = 0;     // route position where the shift starts to fade
    float stuckAlong_ = 0;
    bool throttleWasOn_ = false;
    bool reverseEngaged_ = false;
    int recoveries_ = 0;
};

class Autopilot : public Behaviour {
    TH_BEHAVIOUR(Autopilot)
   public:
    static void describe(TypeBuilder<Autopilot>& b) {
        b.field("vehicle", &Autopilot::vehicle)
            .field("cruiseKmh", &Autopilot::cruiseKmh)
            .field("waypointIndex", &Autopilot::waypointIndex)
            .field("finished", &Autopilot::finished)
            .field("recoveries", &Autopilot::recoveries)
            .field("phase", &Autopilot::phase)
            .field("reverseKey", &Autopilot::reverseKey)
            .op("SetRoute", &Autopilot::SetRoute)
            .op("SetEnabled", &Autopilot::SetEnabled);
    }

    Ref<VehicleController> vehicle;  // found by type when empty (and again after a respawn)
    float cruiseKmh = 40.0f;
    std::string reverseKey = "R";
    // Read only.
    int waypointIndex = 0;
    bool finished = false;
    int recoveries = 0;
    std::string phase = "Idle";

    // "x z; x z; x z seconds; ..." (a third number makes that waypoint a stop of that many
    // seconds). Text that does not parse is refused with a warning and the route kept.
    void SetRoute(const std::string& text);
    void setRoute(std::vector<Waypoint> route);
    void SetEnabled(bool on) { setEnabled(on); }
    const AutopilotDriver& driver() const { return driver_; }
    AutopilotDriver& driver() { return driver_; }

    void onFixedUpdate() override;
    void onDisable() override;

   private:
    AutopilotDriver driver_;
    bool keyHeld_ = false;
};

}  // namespace th
