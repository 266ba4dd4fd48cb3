// Behaviour life: creation, enable and disable, delayed calls and routines by name.
#include "engine/behaviour.h"

#include "engine/log.h"
#include "engine/runtime.h"

namespace th {

// Carries a behaviour through its life and gives it access to runtime services. Activation runs
// the creation hook once, then starts the behaviour if it is enabled. Starting and stopping pair a
// change in the runtime's lists with the enable or disable hook. Delayed calls and named routines
// are looked up in the type's reflection data, then handed to runtime schedulers that count in
// scaled time.
Runtime& Component::runtime() const { return object_->runtime(); }

std::string Component::stateReading() const {
    return std::string("active ") + (object_->activeInHierarchy() ? "true" : "false");
}

void Behaviour::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Before creation or on an inactive object only the flag changes; engineActivate reads it
    // later.
    if (!created_ || !object().activeInHierarchy()) return;
    if (enabled) startRunning();
    else stopRunning();
}

void Behaviour::engineActivate() {
    if (!created_) {
        // Set before onCreate, so a setEnabled call inside that hook already takes effect. A
        // disabled behaviour is created too.
        created_ = true;
        creationOrder_ = runtime().nextCreationOrder();
        onCreate();
    }
    // onCreate may have disabled, deactivated or already started this behaviour, so all three are
    // checked again.
    if (enabled_ && !running_ && object().activeInHierarchy()) startRunning();
}

void Behaviour::engineDeactivate() {
    // Routines stop with the object; delayed calls survive it.
    runtime().routines().stopAll(*this);
    if (running_) stopRunning();
}

void Behaviour::engineDestroy() {
    runtime().routines().stopAll(*this);
    runtime().delayedCalls().cancel(*this);
    // A behaviour whose object never became active had no onCreate, so it gets no onDestroy.
    if (created_) onDestroy();
}

void Behaviour::startRunning() {
    // The flag and the runtime's lists are updated before the hook, so onEnable already sees
    // isActiveAndEnabled() as true.
    running_ = true;
    runtime().behaviourStarted(*this);
    onEnable();
}

void Behaviour::stopRunning() {
    running_ = false;
    runtime().behaviourStopped(*this);
    onDisable();
}

void Behaviour::invoke(std::string_view operation, float delaySeconds) {
    const TypeInfo* info = typeInfo();
    const OperationInfo* op = info ? info->operation(operation) : nullptr;
    if (!op) {
        Log::warning(std::string("delayed call to unknown operation ") + std::string(typeName()) + "." +
                     std::string(operation));
        return;
    }
    auto& clock = runtime().clock();
    // The due time is fixed here: a 2 second delay requested at scaled time 10 s falls due at 12
    // s.
    runtime().delayedCalls().schedule(*this, *op, {}, clock.scaledNow() + floatSecondsToNanos(delaySeconds));
}

void Behaviour::cancelInvokes() { runtime().delayedCalls().cancel(*this); }

void Behaviour::startRoutine(Routine routine) {
    if (!object().activeInHierarchy()) {
        Log::warning(std::string("routine not started: ") + object().name() + " is inactive");
        return;
    }
    auto& clock = runtime().clock();
    runtime().routines().start(*this, std::move(routine), clock.scaledNow(), clock.frameCount());
}

bool Behaviour::startRoutine(std::string_view name, const Arg& arg) {
    const TypeInfo* info = typeInfo();
    const RoutineInfo* routine = info ? info->routine(name) : nullptr;
    if (!routine) {
        Log::warning(std::string("unknown routine ") + std::string(typeName()) + "." + std::string(name));
        return false;
    }
    if (!object().activeInHierarchy()) {
        Log::warning(std::string("routine ") + std::string(name) + " not started: " + object().name() + " is inactive");
        return false;
    }
    // The inactive case was handled above, so this overload does not refuse the routine and true
    // is accurate.
    startRoutine(routine->start(*this, arg));
    return true;
}

void Behaviour::stopAllRoutines() { runtime().routines().stopAll(*this); }

Transform& Behaviour::transform() const { return object().transform(); }
PrefsStore& Behaviour::prefs() const { return runtime().prefs(); }
Input& Behaviour::input() const { return runtime().input(); }
const GameClock& Behaviour::clock() const { return runtime().clock(); }

float Behaviour::deltaTime() const {
    const auto& c = runtime().clock();
    return float(nanosToSeconds(runtime().inPhysicsStep() ? c.fixedStep() : c.scaledDelta()));
}

}  // namespace th
