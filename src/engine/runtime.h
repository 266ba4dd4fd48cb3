// The runtime: owns the scene, runs the frame in its fixed order, and holds time, input,
// the preferences store, the main-thread queue, physics, triggers and the build list.
#pragma once

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/behaviour.h"
#include "engine/delayed_calls.h"
#include "engine/game_clock.h"
#include "engine/immediate_gui.h"
#include "engine/input.h"
#include "engine/main_thread_queue.h"
#include "engine/moment_list.h"
#include "engine/physics.h"
#include "engine/routine_scheduler.h"
#include "engine/scene_object.h"
#include "engine/services.h"
#include "engine/trigger_pass.h"

namespace th {

class PrefsStore;
class WebClient;

using SceneBuilder = std::function<void(Runtime&)>;

// Builds an object tree under a root that instantiate() creates and places.
struct TemplateDef {
    std::string name;
    std::function<void(SceneObject& root)> build;
};
using Template = std::shared_ptr<const TemplateDef>;
Template makeTemplate(std::string name, std::function<void(SceneObject& root)> build);

class Runtime {
public:
    explicit Runtime(std::unique_ptr<PrefsStore> prefs, Services services = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // --- Frames ---
    // One frame in the engine's order (see runtime.cpp). realDelta matters only without a fixed rate.
    void frame(Nanos realDelta = 0);
    void runFrames(int count);
    // Runs frames until at least that much real frame time has passed (game time may stand still).
    void runSeconds(double seconds);
    // Steps 9 to 11 outside a frame: pending destruction, a requested scene load, the store
    // hand-off. The console uses it so `scene load` completes before it answers.
    void finishFrameNow();
    // Application pause or resume: behaviours are told; a pause commits the store at once. Game
    // time stands still from the next frame until the resume.
    void setApplicationPaused(bool paused);
    bool applicationPaused() const { return applicationPaused_; }
    // Stops game time in every frame that begins while holds() answers true: a full-screen ad
    // covering the game. Asked on the main thread before each frame's clock advances.
    void addGameTimeHold(std::function<bool()> holds) { timeHolds_.push_back(std::move(holds)); }
    // Quit: destroys every object with its calls and waits for the store to commit.
    void shutdown();

    // --- Scenes ---
    void addScene(std::string name, int buildIndex, SceneBuilder builder);
    // Requests a load at the end of the frame; false (and a warning) when the scene is unknown.
    bool loadScene(std::string_view name);
    bool loadScene(int buildIndex);
    bool sceneExists(std::string_view name) const;
    const std::string& sceneName() const { return sceneName_; }
    int sceneIndex() const { return sceneIndex_; }
    bool sceneLoadPending() const { return pendingScene_ >= 0; }
    std::size_t sceneCount() const { return scenes_.size(); }

    // A new root object in the current scene. Live at once, unless a scene is being built.
    SceneObject& createObject(std::string name);
    SceneObject& instantiate(const Template& templ, Vec3 position, Quat rotation, SceneObject* parent = nullptr);
    // Marks a root object to survive scene loads (re-parented to the top if needed).
    void keepAcrossLoads(SceneObject& object);
    void destroy(SceneObject& object) { object.destroy(); }

    // --- Finds (objects marked for destruction are skipped) ---
    template <class T>
    T* findObjectOfType() const;
    template <class T>
    std::vector<T*> findObjectsOfType() const;
    // The k-th (0-based) active behaviour whose type name is typeName.
    Behaviour* findBehaviour(std::string_view typeName, int k = 0) const;
    SceneObject* findWithTag(std::string_view tag) const;
    SceneObject* findByName(std::string_view name) const;
    // '/'-separated name path from a root object of the current scene (or a survivor).
    SceneObject* findPath(std::string_view path) const;
    // Every live object, depth first, current scene then survivors.
    void forEachObject(const std::function<void(SceneObject&)>& visit) const;
    const std::vector<std::shared_ptr<SceneObject>>& roots() const { return roots_; }

    // --- Parts ---
    GameClock& clock() { return clock_; }
    const GameClock& clock() const { return clock_; }
    Input& input() { return input_; }
    PrefsStore& prefs() { return *prefs_; }
    MainThreadQueue& mainThread() { return mainThread_; }
    // Web requests, completed through the main-thread queue; the worker starts on first use.
    WebClient& web();
    ImmediateGui& gui() { return gui_; }
    AppSettings& app() { return app_; }
    Services& services() { return services_; }
    std::mt19937& random() { return random_; }
    TriggerPass& triggers() { return triggers_; }
    DelayedCalls& delayedCalls() { return delayed_; }
    RoutineScheduler& routines() { return routines_; }
    // The physics back end of the current scene; a scene builder installs one, a load resets it.
    void setPhysics(std::unique_ptr<PhysicsBackend> backend);
    PhysicsBackend& physics() { return *physics_; }
    bool inPhysicsStep() const { return inPhysicsStep_; }
    // Desktop rendering hook, called at step 7 after the interface calls.
    void setRenderHook(std::function<void()> hook) { renderHook_ = std::move(hook); }
    // Whether something draws the frames (the window): what exists only to be drawn (wheel
    // placement, for one) is worked out only then.
    bool drawsFrames() const { return bool(renderHook_); }
    // Called at the start of every frame, after the clock has advanced and before the main-thread
    // queue is drained: simulated outside clients (the sandbox ad networks) catch up with the
    // frame's time there, so what they post is delivered in this frame's drain.
    void addFrameStartHook(std::function<void()> hook) { frameStartHooks_.push_back(std::move(hook)); }

    // --- Engine internals used by behaviours and components ---
    void behaviourStarted(Behaviour& b);
    void behaviourStopped(Behaviour& b);
    void markForDestruction(SceneObject& object);
    std::uint64_t nextColliderId() { return ++colliderIds_; }
    std::uint64_t nextCreationOrder() { return ++creations_; }
    // True while a scene builder runs: new roots wait to go live with the rest of the scene.
    bool building() const { return building_; }
    // Bumped on every re-parenting, so colliders re-find their body.
    std::uint64_t hierarchyEpoch() const { return hierarchyEpoch_; }
    void hierarchyChanged() { ++hierarchyEpoch_; }
    // Removes a root from the scene lists (re-parenting) or adds one.
    void detachRoot(SceneObject& object);
    void attachRoot(std::shared_ptr<SceneObject> object);

private:
    struct SceneEntry {
        std::string name;
        int buildIndex;
        SceneBuilder build;
    };
    enum List { kUpdate, kFixed, kLate, kGui, kStart, kListCount };

    void runPendingStarts();
    void addToFrameLists(Behaviour& b);
    void destroyMarked();
    // Returns true when the object was a root, left in the root lists for one sweep per batch.
    bool destroyTree(SceneObject& object);
    void performSceneLoad();
    void goLive(SceneObject& root);
    template <class T, class Visit>
    void forEachActive(Visit&& visitOne) const;
    bool visit(const std::vector<std::shared_ptr<SceneObject>>& list,
               const std::function<bool(SceneObject&)>& visitor) const;
    bool visitTree(SceneObject& object, const std::function<bool(SceneObject&)>& visitor) const;

    std::unique_ptr<PrefsStore> prefs_;
    Services services_;
    GameClock clock_;
    Input input_;
    MainThreadQueue mainThread_;
    ImmediateGui gui_;
    AppSettings app_;
    std::mt19937 random_{20261223u};
    std::unique_ptr<PhysicsBackend> physics_;
    TriggerPass triggers_;
    DelayedCalls delayed_;
    RoutineScheduler routines_;
    MomentList lists_[kListCount];
    std::function<void()> renderHook_;
    std::vector<std::function<void()>> frameStartHooks_;
    std::vector<std::function<bool()>> timeHolds_;
    bool applicationPaused_ = false;

    std::vector<SceneEntry> scenes_;
    std::string sceneName_;
    int sceneIndex_ = -1;
    int pendingScene_ = -1;  // index into scenes_
    bool building_ = false;
    std::vector<std::shared_ptr<SceneObject>> built_;  // roots made while a scene is built
    std::vector<std::shared_ptr<SceneObject>> roots_;
    std::vector<std::shared_ptr<SceneObject>> survivors_;
    std::vector<ObjectRef> marked_;
    bool inPhysicsStep_ = false;
    bool shutDown_ = false;
    std::uint64_t colliderIds_ = 0;
    std::uint64_t creations_ = 0;
    std::uint64_t hierarchyEpoch_ = 0;
    // Last, so its worker stops before the queue it posts to goes away.
    std::unique_ptr<WebClient> web_;
};

// Walks the active components of type T (behaviours only when enabled); visit returns false to stop.
template <class T, class Visit>
void Runtime::forEachActive(Visit&& visitOne) const {
    auto visitor = [&](SceneObject& object) {
        if (!object.activeInHierarchy() || object.markedForDestruction()) return true;
        for (const auto& c : object.components()) {
            auto* t = dynamic_cast<T*>(c.get());
            if (!t) continue;
            if constexpr (std::is_base_of_v<Behaviour, T>) {
                if (!t->isActiveAndEnabled()) continue;
            }
            if (!visitOne(*t)) return false;
        }
        return true;
    };
    visit(roots_, visitor) && visit(survivors_, visitor);
}

template <class T>
T* Runtime::findObjectOfType() const {
    T* found = nullptr;
    forEachActive<T>([&](T& t) {
        found = &t;
        return false;
    });
    return found;
}

template <class T>
std::vector<T*> Runtime::findObjectsOfType() const {
    std::vector<T*> found;
    forEachActive<T>([&](T& t) {
        found.push_back(&t);
        return true;
    });
    return found;
}

}  // namespace th
