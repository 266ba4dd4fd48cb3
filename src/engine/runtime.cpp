// The runtime: the frame in its fixed order, scenes, templates, destruction and finds.
#include "engine/runtime.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/prefs_store.h"
#include "engine/web_request.h"

namespace th {

Template makeTemplate(std::string name, std::function<void(SceneObject& root)> build) {
    return std::make_shared<const TemplateDef>(TemplateDef{std::move(name), std::move(build)});
}

Runtime::Runtime(std::unique_ptr<PrefsStore> prefs, Services services)
    : prefs_(std::move(prefs)), services_(std::move(services)), physics_(std::make_unique<SimpleMotion>()) {
    if (!prefs_) prefs_ = PrefsStore::inMemory();
}

Runtime::~Runtime() {
    shutdown();
    web_.reset();
}

WebClient& Runtime::web() {
    if (!web_) web_ = std::make_unique<WebClient>(mainThread_);
    return *web_;
}

// The frame, in the one order every part of the game relies on.
void Runtime::frame(Nanos realDelta) {
    bool held = applicationPaused_;
    for (const auto& holds : timeHolds_) held = held || holds();
    clock_.setStopped(held);
    clock_.beginFrame(realDelta);
    const std::int64_t frameNo = clock_.frameCount();

    // 1. Completions posted by background work.
    for (const auto& hook : frameStartHooks_) hook();
    mainThread_.drain();
    // 2. Before-first-frame calls of behaviours that became active since the last frame.
    runPendingStarts();
    // 3. Fixed physics steps on scaled time: behaviours, the back end, then trigger contacts.
    const int steps = clock_.takeFixedSteps();
    const float fixedDt = float(nanosToSeconds(clock_.fixedStep()));
    for (int i = 0; i < steps; ++i) {
        inPhysicsStep_ = true;
        lists_[kFixed].forEach([](Behaviour& b) { b.onFixedUpdate(); });
        physics_->step(fixedDt);
        triggers_.run();
        inPhysicsStep_ = false;
    }
    // 4. Every-frame calls.
    lists_[kUpdate].forEach([](Behaviour& b) { b.onUpdate(); });
    // 5. Due delayed calls, then routines whose wait is over.
    delayed_.fireDue(clock_.scaledNow());
    routines_.resumeDue(clock_.scaledNow(), frameNo);
    // 6. Late every-frame calls.
    lists_[kLate].forEach([](Behaviour& b) { b.onLateUpdate(); });
    // 7. Immediate-mode interface, then rendering.
    gui_.beginFrame();
    lists_[kGui].forEach([](Behaviour& b) { b.onGui(); });
    if (renderHook_) renderHook_();
    // 8. Routines waiting for the end of the frame.
    routines_.resumeEndOfFrame(clock_.scaledNow(), frameNo);
    // 9 to 11: destruction, scene load, store hand-off.
    finishFrameNow();
    input_.endFrame();
}

void Runtime::finishFrameNow() {
    destroyMarked();
    performSceneLoad();
    prefs_->endFrame();
}

void Runtime::runFrames(int count) {
    for (int i = 0; i < count; ++i) frame();
}

void Runtime::runSeconds(double seconds) {
    const Nanos target = clock_.realNow() + secondsToNanos(seconds);
    while (clock_.realNow() < target) frame();
}

void Runtime::runPendingStarts() {
    if (lists_[kStart].size() == 0) return;
    // Those waiting when the step begins, in creation order; behaviours that become active
    // during the step wait for the next frame.
    std::vector<std::pair<std::uint64_t, Ref<Behaviour>>> due;
    lists_[kStart].forEach([&](Behaviour& b) { due.emplace_back(b.creationOrder_, b.ref<Behaviour>()); });
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [order, ref] : due) {
        Behaviour* b = ref.get();
        // An earlier call of this step may have disabled or deactivated it.
        if (!b || b->slots_[kStart] < 0) continue;
        lists_[kStart].remove(b->slots_[kStart]);
        b->started_ = true;
        b->onStart();
        // Per-frame calls begin only after this call, so none can come before it.
        if (b->running_) addToFrameLists(*b);
    }
}

void Runtime::addToFrameLists(Behaviour& b) {
    const std::uint8_t moments = b.declaredMoments();
    auto add = [&](List list, Moment moment) {
        if ((moments & moment) && b.slots_[list] < 0) lists_[list].add(&b, b.slots_[list]);
    };
    add(kUpdate, kMomentUpdate);
    add(kFixed, kMomentFixedUpdate);
    add(kLate, kMomentLateUpdate);
    add(kGui, kMomentGui);
}

void Runtime::behaviourStarted(Behaviour& b) {
    if (b.started_) addToFrameLists(b);
    else if (b.slots_[kStart] < 0) lists_[kStart].add(&b, b.slots_[kStart]);
}

void Runtime::behaviourStopped(Behaviour& b) {
    for (int list = 0; list < kListCount; ++list) lists_[list].remove(b.slots_[list]);
}

void Runtime::setApplicationPaused(bool paused) {
    applicationPaused_ = paused;
    std::vector<Ref<Behaviour>> listeners;
    forEachObject([&](SceneObject& object) {
        for (const auto& c : object.components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->isActiveAndEnabled())
                listeners.push_back(b->ref<Behaviour>());
    });
    for (auto& ref : listeners)
        if (Behaviour* b = ref.get()) b->onApplicationPause(paused);
    if (paused) prefs_->commitNow();
}

void Runtime::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    for (auto& root : roots_) root->destroy();
    for (auto& root : survivors_) root->destroy();
    destroyMarked();
    routines_.clear();
    delayed_.clear();
    frameStartHooks_.clear();
    timeHolds_.clear();
    // The store's last commit and its syncs start now on the writer's thread, after the scene's
    // own last changes (a behaviour may save when it is destroyed) and while the workers finish
    // theirs; quit() below commits whatever the facilities still change.
    prefs_->beginQuit();
    services_.clear();
    prefs_->quit();
}

// --- Scenes ---

void Runtime::addScene(std::string name, int buildIndex, SceneBuilder builder) {
    std::erase_if(scenes_, [&](const SceneEntry& e) { return e.name == name || e.buildIndex == buildIndex; });
    scenes_.push_back({std::move(name), buildIndex, std::move(builder)});
}

bool Runtime::loadScene(std::string_view name) {
    for (std::size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].name == name) {
            pendingScene_ = int(i);
            return true;
        }
    Log::warning("scene not in the build list: " + std::string(name));
    return false;
}

bool Runtime::loadScene(int buildIndex) {
    for (std::size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].buildIndex == buildIndex) {
            pendingScene_ = int(i);
            return true;
        }
    Log::warning("no scene with build index " + std::to_string(buildIndex));
    return false;
}

bool Runtime::sceneExists(std::string_view name) const {
    return std::any_of(scenes_.begin(), scenes_.end(), [&](const SceneEntry& e) { return e.name == name; });
}

void Runtime::performSceneLoad() {
    if (pendingScene_ < 0) return;
    const SceneEntry entry = scenes_[std::size_t(pendingScene_)];
    pendingScene_ = -1;
    for (auto& root : roots_) root->destroy();
    destroyMarked();
    setPhysics(nullptr);
    sceneName_ = entry.name;
    sceneIndex_ = entry.buildIndex;
    building_ = true;
    entry.build(*this);
    building_ = false;
    auto built = std::move(built_);
    built_.clear();
    for (auto& root : built) (root->keptAcrossLoads_ ? survivors_ : roots_).push_back(root);
    // In creation order, survivors among them, so creation calls come in the order of the build.
    for (auto& root : built) goLive(*root);
}

void Runtime::setPhysics(std::unique_ptr<PhysicsBackend> backend) {
    // Live bodies (survivors of a load, or any body when a back end is swapped mid-scene) move
    // to the new back end; the old one is told first, while it still exists.
    std::vector<RigidBody*> bodies;
    auto collect = [&](const std::vector<std::shared_ptr<SceneObject>>& list) {
        for (const auto& root : list)
            for (RigidBody* body : root->getAllInChildren<RigidBody>(true))
                if (body->inBackend()) bodies.push_back(body);
    };
    collect(roots_);
    collect(survivors_);
    for (RigidBody* body : bodies) body->engineDeactivate();
    physics_ = backend ? std::move(backend) : std::make_unique<SimpleMotion>();
    for (RigidBody* body : bodies) body->engineActivate();
}

SceneObject& Runtime::createObject(std::string name) {
    auto object = std::make_shared<SceneObject>(*this, std::move(name));
    SceneObject& result = *object;
    if (building_) {
        built_.push_back(std::move(object));
    } else {
        roots_.push_back(std::move(object));
        goLive(result);
    }
    return result;
}

SceneObject& Runtime::instantiate(const Template& templ, Vec3 position, Quat rotation, SceneObject* parent) {
    auto object = std::make_shared<SceneObject>(*this, templ ? templ->name : std::string("Object"));
    SceneObject& result = *object;
    if (templ && templ->build) templ->build(result);
    result.transform().setPositionAndRotation(position, rotation);
    if (parent) {
        object->parent_ = parent;
        parent->children_.push_back(object);
        result.transform().setPositionAndRotation(position, rotation);
        hierarchyChanged();
        if (parent->live_) goLive(result);
    } else if (building_) {
        built_.push_back(std::move(object));
    } else {
        roots_.push_back(std::move(object));
        goLive(result);
    }
    return result;
}

void Runtime::goLive(SceneObject& root) {
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* at = stack.back();
        stack.pop_back();
        at->live_ = true;
        for (const auto& child : at->children_) stack.push_back(child.get());
    }
    root.refreshActivation();
}

void Runtime::keepAcrossLoads(SceneObject& object) {
    if (object.parent()) object.setParent(nullptr);
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& r) { return r.get() == &object; });
    if (it != roots_.end()) {
        survivors_.push_back(*it);
        roots_.erase(it);
        return;
    }
    auto built = std::find_if(built_.begin(), built_.end(), [&](const auto& r) { return r.get() == &object; });
    // Made during a scene build: goes live with the scene, then lives on past later loads.
    if (built != built_.end()) object.keptAcrossLoads_ = true;
}

void Runtime::detachRoot(SceneObject& object) {
    auto match = [&](const std::shared_ptr<SceneObject>& r) { return r.get() == &object; };
    std::erase_if(roots_, match);
    std::erase_if(survivors_, match);
    std::erase_if(built_, match);
}

void Runtime::attachRoot(std::shared_ptr<SceneObject> object) {
    if (building_) built_.push_back(std::move(object));
    else roots_.push_back(std::move(object));
}

// --- Destruction ---

void Runtime::markForDestruction(SceneObject& object) { marked_.push_back(object.ref()); }

void Runtime::destroyMarked() {
    while (!marked_.empty()) {
        auto batch = std::move(marked_);
        marked_.clear();
        bool rootsGone = false;
        for (auto& ref : batch)
            if (SceneObject* object = ref.get(); object && !object->destroyed_)
                rootsGone |= destroyTree(*object);
        // One sweep for the batch: a scene unload destroys thousands of roots.
        if (rootsGone) {
            auto gone = [](const std::shared_ptr<SceneObject>& r) { return r->destroyed_; };
            std::erase_if(roots_, gone);
            std::erase_if(survivors_, gone);
            std::erase_if(built_, gone);
        }
    }
}

bool Runtime::destroyTree(SceneObject& object) {
    std::shared_ptr<SceneObject> hold = object.shared_from_this();
    // Leave the live scene first: disable calls, routines stopped, colliders and bodies out.
    std::vector<SceneObject*> stack{&object}, all;
    while (!stack.empty()) {
        SceneObject* at = stack.back();
        stack.pop_back();
        at->live_ = false;
        at->marked_ = true;
        at->destroyed_ = true;
        all.push_back(at);
        for (const auto& child : at->children_) stack.push_back(child.get());
    }
    object.refreshActivation();
    for (SceneObject* at : all)
        for (const auto& c : at->components_) c->engineDestroy();
    hierarchyChanged();
    SceneObject* parent = object.parent();
    if (!parent) return true;
    parent->removeChild(&object);
    object.parent_ = nullptr;
    return false;
}

// --- Finds ---

bool Runtime::visitTree(SceneObject& object, const std::function<bool(SceneObject&)>& visitor) const {
    if (object.markedForDestruction()) return true;
    if (!visitor(object)) return false;
    for (std::size_t i = 0; i < object.children().size(); ++i)
        if (!visitTree(*object.children()[i], visitor)) return false;
    return true;
}

bool Runtime::visit(const std::vector<std::shared_ptr<SceneObject>>& list,
                    const std::function<bool(SceneObject&)>& visitor) const {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!visitTree(*list[i], visitor)) return false;
    return true;
}

void Runtime::forEachObject(const std::function<void(SceneObject&)>& visitFn) const {
    auto visitor = [&](SceneObject& o) {
        visitFn(o);
        return true;
    };
    visit(roots_, visitor);
    visit(survivors_, visitor);
}

Behaviour* Runtime::findBehaviour(std::string_view typeName, int k) const {
    Behaviour* found = nullptr;
    auto visitor = [&](SceneObject& object) {
        if (!object.activeInHierarchy()) return true;
        for (const auto& c : object.components()) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            if (!b || b->typeName() != typeName || !b->isActiveAndEnabled()) continue;
            if (k-- == 0) {
                found = b;
                return false;
            }
        }
        return true;
    };
    visit(roots_, visitor) && visit(survivors_, visitor);
    return found;
}

SceneObject* Runtime::findWithTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    auto visitor = [&](SceneObject& object) {
        if (object.activeInHierarchy() && object.tag() == tag) {
            found = &object;
            return false;
        }
        return true;
    };
    visit(roots_, visitor) && visit(survivors_, visitor);
    return found;
}

SceneObject* Runtime::findByName(std::string_view name) const {
    SceneObject* found = nullptr;
    auto visitor = [&](SceneObject& object) {
        if (object.activeInHierarchy() && object.name() == name) {
            found = &object;
            return false;
        }
        return true;
    };
    visit(roots_, visitor) && visit(survivors_, visitor);
    return found;
}

SceneObject* Runtime::findPath(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const auto slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Objects of a scene being built count too, so builders can wire by path.
    for (const auto* list : {&roots_, &survivors_, &built_})
        for (const auto& root : *list) {
            if (root->markedForDestruction() || root->name() != rootName) continue;
            if (SceneObject* found = root->findPath(rest)) return found;
        }
    return nullptr;
}

}  // namespace th
