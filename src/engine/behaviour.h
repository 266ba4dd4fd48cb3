// Behaviours: components with the engine's moments, delayed calls by name and routines.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/component.h"
#include "engine/reflection.h"
#include "engine/routine.h"

namespace th {

class Collider;
class Input;
class PrefsStore;
class GameClock;
class SceneObject;
class Transform;

// Which moments a behaviour type overrides; only those put it on the frame's dispatch lists.
enum Moment : std::uint8_t {
    kMomentUpdate = 1 << 0,
    kMomentFixedUpdate = 1 << 1,
    kMomentLateUpdate = 1 << 2,
    kMomentGui = 1 << 3,
};

class Behaviour : public Component {
public:
    // --- Moments, in the order of a behaviour's life. ---
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    virtual void onUpdate() {}
    virtual void onFixedUpdate() {}
    virtual void onLateUpdate() {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onGui() {}
    virtual void onApplicationPause(bool /*paused*/) {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const { return running_; }
    bool created() const { return created_; }
    bool started() const { return started_; }

    // --- Names the engine can reach. ---
    // Calls one of this type's declared operations after delay scaled seconds.
    void invoke(std::string_view operation, float delaySeconds);
    void cancelInvokes();
    // Runs the routine's first part at once, then resumes it as its waits end.
    void startRoutine(Routine routine);
    // Starts a declared routine by name; false when the name is unknown or the object inactive.
    bool startRoutine(std::string_view name, const Arg& arg = {});
    void stopAllRoutines();

    // --- Shortcuts into the runtime. ---
    Transform& transform() const;
    PrefsStore& prefs() const;
    Input& input() const;
    const GameClock& clock() const;
    // Scaled seconds of this frame (the fixed step inside physics-step calls).
    float deltaTime() const;

    // Which moments the concrete type overrides (TH_BEHAVIOUR fills it in).
    virtual std::uint8_t declaredMoments() const { return 0xF; }

private:
    friend class Runtime;
    friend class SceneObject;
    friend class DelayedCalls;
    friend class RoutineScheduler;

    void engineActivate() override;
    void engineDeactivate() override;
    void engineDestroy() override;
    void startRunning();
    void stopRunning();

    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool running_ = false;
    // Slots in the runtime's dispatch lists (-1 when absent), indexed by list.
    int slots_[5] = {-1, -1, -1, -1, -1};
    // When the creation call came, runtime-wide: before-first-frame calls go in this order.
    std::uint64_t creationOrder_ = 0;
    // Pending delayed calls and live routines, so deactivation and destruction skip the
    // schedulers' lists for the many behaviours that have none.
    std::uint32_t pendingCalls_ = 0;
    std::uint32_t routineCount_ = 0;
};

}  // namespace th
