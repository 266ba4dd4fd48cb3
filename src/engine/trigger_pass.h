// Trigger contacts: after each physics step, finds colliders that began overlapping a trigger
// volume and gives both sides one trigger-enter call per entry. Events are gathered first and
// delivered after the pass, so a call that moves or destroys things cannot disturb it.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace th {

class Collider;
class SceneObject;

class TriggerPass {
public:
    void add(Collider& collider);
    void remove(Collider& collider);
    // Runs the pass and delivers the enter calls.
    void run();
    // Delivers one enter to both sides as if they had just begun to overlap (tests, console).
    static void deliverEnter(Collider& a, Collider& b);
    std::size_t colliderCount() const { return colliders_.size(); }

private:
    using Pair = std::pair<std::uint64_t, std::uint64_t>;

    std::vector<Collider*> colliders_;
    std::vector<Pair> touching_;  // sorted; pairs that overlapped at the last pass
    std::vector<Pair> current_;
    std::vector<Collider*> moving_;  // this pass's colliders carried by a body
};

}  // namespace th
