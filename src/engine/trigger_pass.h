// Trigger contacts: after each physics step, finds colliders that began overlapping a trigger
// volume and gives both sides one trigger-enter call per entry. Events are gathered first and
// delivered after the pass, so a call that moves or destroys things cannot disturb it.
//
// The pass asks a grid which colliders may touch each moving one instead of testing every pair:
// the bounding spheres of this step's colliders are entered in square cells on the ground plane,
// and a moving collider is tested only against those sharing a cell with it (and the few large
// ones, such as the sea around a level, kept apart). Only pairs with a trigger count, so trigger
// volumes and solid colliders have a grid each, and a solid collider asks only the triggers'.
// Candidates are tested in the order the colliders were added, so the enter calls come in the
// same order as with every pair tested. What the pass knows of a collider that no body carries
// (its centre, cells and box) is kept from pass to pass until it moves, changes shape or the set
// of colliders changes: most of a level's colliders never move. The unmoving ones have grids of
// their own, made again only when one of them changes, so a pass enters only the moving
// colliders afresh, and when there are only a few of them it looks through them directly.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/cell_lists.h"
#include "engine/collider.h"
#include "engine/math.h"

namespace th {

class RigidBody;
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

    // Metres per grid cell side; a collider reaching over kLargeCells cells a side is "large".
    static constexpr float kCellSize = 16.0f;
    static constexpr int kLargeCells = 4;

private:
    using Pair = std::pair<std::uint64_t, std::uint64_t>;
    // A collider as this pass sees it, read once per pass.
    struct Entry {
        Collider* collider;
        const RigidBody* body;
        Vec3 center;
        float radius;
        // A world-axis box a little larger than the shape (more than the exact tests' own
        // tolerance): two whose boxes are apart cannot overlap, so the exact test is skipped.
        // Worked out when first needed in a pass.
        Vec3 lo, hi;
        bool boxKnown;
        bool trigger;
        bool large;  // not in the grid: a candidate of every moving collider
        int x0, z0, x1, z1;  // covered cells
    };
    // What a kept entry of an unmoving collider was worked out from.
    struct StillKey {
        std::uint32_t transformVersion;
        Collider::Shape shape;
        Vec3 center, halfExtents;
        float radius;
        bool trigger;
    };

    void snapshot();
    Entry makeEntry(Collider& c) const;
    bool stillValid(std::size_t index) const;
    struct Grid {
        CellLists cells;                   // entries by covered cell
        std::vector<std::uint32_t> large;  // entries outside the cells, ascending
        void gather(const Entry& a, std::vector<std::uint32_t>& out) const;
        // Enters the listed entries of one kind (triggers or solid colliders).
        void fill(const std::vector<Entry>& entries, const std::vector<std::uint32_t>& which, bool triggers);
    };
    void gatherCandidates(const Entry& a);

    std::vector<Collider*> colliders_;
    std::vector<Pair> touching_;  // sorted; pairs that overlapped at the last pass
    std::vector<Pair> current_;
    // Kept between passes so a physics step rarely allocates.
    std::vector<Entry> entries_;                         // colliders_' order
    std::vector<StillKey> stillKeys_;                    // per entry; meaningful for unmoving ones
    bool entriesValid_ = false;                          // entries_ matches colliders_ one to one
    std::vector<std::uint32_t> moving_;  // entries carried by a body
    std::vector<std::uint32_t> still_;   // the others
    bool stillGridsValid_ = false;       // stillTriggers_ and stillSolids_ hold still_ as it is
    Grid stillTriggers_, stillSolids_;   // kept while no unmoving entry changes
    Grid movingTriggers_, movingSolids_; // made afresh every pass, when there are many moving
    bool movingInGrids_ = false;
    static constexpr std::size_t kMovingWithoutGrids = 16;
    std::vector<std::uint32_t> largeTriggers_;  // large triggers of all four grids, ascending
    std::vector<std::uint32_t> largeSolids_;    // large solid colliders of all four grids, ascending
    std::vector<std::uint32_t> largeOfBoth_;    // large entries of all four grids, ascending
    std::vector<std::uint32_t> cellCandidates_;
    std::vector<std::uint32_t> candidates_;
};

}  // namespace th
