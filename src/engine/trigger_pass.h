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
// colliders afresh, and when there are only a few of them it looks through them directly. What a
// moving collider finds among the unmoving ones is kept while it stays in the same cells.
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
class Transform;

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
    // The exact bits of a collider's shape fields (shape, half extents, radius, offset, trigger
    // flag): equal bits, same shape. Compared as words, so a kept entry is checked in a few
    // instructions; a NaN or a signed zero only ever reads as a change.
    struct ShapeBits {
        std::uint32_t words[9];
        static ShapeBits of(const Collider& c);
        bool operator==(const ShapeBits&) const = default;
    };
    // What a kept entry was worked out from. The transform is its collider's object's (which a
    // collider never leaves), held here to save two loads per entry and pass.
    struct Kept {
        const Transform* transform;
        std::uint32_t transformVersion;
        ShapeBits shape;
    };
    // The candidates a moving entry finds among the unmoving ones, kept while it covers the same
    // cells and the unmoving grids stay as they are (a truck changes cells every second or so).
    struct StillCandidates {
        std::uint64_t generation = 0;  // of the unmoving grids; 0 never matches
        int x0 = 0, z0 = 0, x1 = 0, z1 = 0;
        bool trigger = false;
        std::vector<std::uint32_t> list;  // ascending
    };

    void snapshot();
    Entry makeEntry(Collider& c) const;
    void placeOnGrid(Entry& e, bool shapeChanged) const;
    struct Grid {
        CellLists cells;                   // entries by covered cell
        std::vector<std::uint32_t> large;  // entries outside the cells, ascending
        void gather(const Entry& a, std::vector<std::uint32_t>& out) const;
        // Enters the listed entries of one kind (triggers or solid colliders).
        void fill(const std::vector<Entry>& entries, const std::vector<std::uint32_t>& which, bool triggers);
    };
    // The candidates of a moving entry: candidates_, or a kept list when all are unmoving.
    const std::vector<std::uint32_t>& gatherCandidates(std::uint32_t index);
    const std::vector<std::uint32_t>& stillCandidates(std::uint32_t index);

    std::vector<Collider*> colliders_;
    std::vector<Pair> touching_;  // sorted; pairs that overlapped at the last pass
    std::vector<Pair> current_;
    // Kept between passes so a physics step rarely allocates.
    std::vector<Entry> entries_;                         // colliders_' order
    std::vector<Kept> kept_;                             // per entry
    bool entriesValid_ = false;                          // entries_ matches colliders_ one to one
    // The hierarchy epoch of the last pass: while it holds, no collider gained or lost a body.
    std::uint64_t epoch_ = 0;
    std::vector<std::uint32_t> moving_;  // entries carried by a body
    std::vector<std::uint32_t> still_;   // the others
    bool stillGridsValid_ = false;       // stillTriggers_ and stillSolids_ hold still_ as it is
    std::uint64_t stillGeneration_ = 0;  // counts the fills of the unmoving grids
    Grid stillTriggers_, stillSolids_;   // kept while no unmoving entry changes
    std::vector<std::uint32_t> stillLargeOfBoth_;  // the two unmoving large lists merged
    std::vector<StillCandidates> stillCandidates_;  // per entry; used by the moving ones
    Grid movingTriggers_, movingSolids_; // made afresh every pass, when there are many moving
    bool movingInGrids_ = false;
    static constexpr std::size_t kMovingWithoutGrids = 16;
    std::vector<std::uint32_t> movingLargeOfBoth_;  // the two moving large lists merged (rarely any)
    std::vector<std::uint32_t> cellCandidates_;
    std::vector<std::uint32_t> movingCandidates_;
    std::vector<std::uint32_t> candidates_;
};

}  // namespace th
