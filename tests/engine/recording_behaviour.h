// Test behaviours that write every moment they receive into a shared journal, with optional
// actions hooked to a moment, so a test can compare the exact sequence of engine calls.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/collider.h"
#include "engine/describe.h"
#include "engine/runtime.h"

namespace th::test {

using Journal = std::vector<std::string>;

// Entries of journal that start with prefix, in order (e.g. only those of one behaviour).
inline Journal only(const Journal& journal, const std::string& prefix) {
    Journal out;
    for (const auto& entry : journal)
        if (entry.rfind(prefix, 0) == 0) out.push_back(entry);
    return out;
}

// Records "label.moment" for every moment, then runs the action hooked to that moment, if any.
class Probe : public Behaviour {
    TH_BEHAVIOUR(Probe)
   public:
    static void describe(TypeBuilder<Probe>& b) {
        b.op("Mark", &Probe::Mark).op("MarkWith", &Probe::MarkWith).routine("Ticks", &Probe::Ticks);
    }

    Probe(Journal& journal, std::string label) : journal_(&journal), label_(std::move(label)) {}

    // Runs after the moment is recorded. Moments: create enable start update fixed late gui
    // trigger pause disable destroy, and mark for the operations.
    Probe& on(const std::string& moment, std::function<void()> action) {
        actions_[moment] = std::move(action);
        return *this;
    }
    void note(const std::string& what) { journal_->push_back(label_ + "." + what); }

    void Mark() { moment("mark"); }
    void MarkWith(int value) { moment("mark", std::to_string(value)); }
    // Notes one tick per frame, count times.
    Routine Ticks(int count) {
        for (int i = 0; i < count; ++i) {
            note("tick" + std::to_string(i));
            co_await nextFrame();
        }
    }

    void onCreate() override { moment("create"); }
    void onEnable() override { moment("enable"); }
    void onStart() override { moment("start"); }
    void onUpdate() override { moment("update"); }
    void onFixedUpdate() override { moment("fixed"); }
    void onLateUpdate() override { moment("late"); }
    void onGui() override { moment("gui"); }
    void onTriggerEnter(Collider& other) override { moment("trigger", other.object().name()); }
    void onApplicationPause(bool paused) override { moment("pause", paused ? "true" : "false"); }
    void onDisable() override { moment("disable"); }
    void onDestroy() override { moment("destroy"); }

   private:
    void moment(const std::string& name, const std::string& detail = {}) {
        note(detail.empty() ? name : name + ":" + detail);
        if (auto it = actions_.find(name); it != actions_.end()) {
            auto action = it->second;  // the action may replace itself
            action();
        }
    }

    Journal* journal_;
    std::string label_;
    std::map<std::string, std::function<void()>> actions_;
};

// Overrides no per-frame moment: it must stay off every dispatch list.
class Quiet : public Behaviour {
    TH_BEHAVIOUR(Quiet)
};

// A root object named name carrying a probe labelled with the same name.
inline Probe& probeObject(Runtime& rt, Journal& journal, const std::string& name) {
    return rt.createObject(name).add<Probe>(journal, name);
}

}  // namespace th::test
