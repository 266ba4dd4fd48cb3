// The trigger pass: finding new overlaps after a physics step and delivering enter calls.
#include "engine/trigger_pass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/behaviour.h"
#include "engine/collider.h"
#include "engine/physics.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"

namespace th {

namespace {

// Behaviours that hear about a contact of this collider: those on its object and, when a body
// higher up carries it, those on the body's object.
void collectListeners(Collider& collider, std::vector<Ref<Behaviour>>& out) {
    auto addFrom = [&](SceneObject& object) {
        for (const auto& c : object.components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->isActiveAndEnabled()) out.push_back(b->ref<Behaviour>());
    };
    addFrom(collider.object());
    if (RigidBody* body = collider.body(); body && &body->object() != &collider.object())
        addFrom(body->object());
}

void notify(Collider& self, Collider& other) {
    std::vector<Ref<Behaviour>> listeners;
    collectListeners(self, listeners);
    auto otherRef = other.ref<Collider>();
    for (auto& listener : listeners) {
        Behaviour* b = listener.get();
        Collider* o = otherRef.get();
        if (!b || !o || !b->isActiveAndEnabled()) continue;
        b->onTriggerEnter(*o);
    }
}

}  // namespace

void TriggerPass::add(Collider& collider) {
    colliders_.push_back(&collider);
    entriesValid_ = false;
}

void TriggerPass::remove(Collider& collider) {
    std::erase(colliders_, &collider);
    entriesValid_ = false;
    const auto id = collider.id();
    std::erase_if(touching_, [id](const Pair& p) { return p.first == id || p.second == id; });
}

namespace {

int cellOf(float v) { return CellLists::cellOf(v, 1.0f / TriggerPass::kCellSize); }

// The collider's world-axis box, padded beyond what the exact tests accept: the box-box test
// widens every axis coefficient by 1e-6 (up to about 3e-6 of the two boxes' summed half sizes on
// one axis), and float rounding grows with the distance from the origin.
void worldBox(const Collider& c, Vec3 center, Vec3& lo, Vec3& hi) {
    Vec3 extent{c.radius, c.radius, c.radius};
    float size = c.radius;
    if (c.shape == Collider::Shape::Box) {
        const Quat q = c.object().transform().rotation();
        const Vec3 h = c.halfExtents;
        const Vec3 ax = q.rotate({1, 0, 0}) * h.x, ay = q.rotate({0, 1, 0}) * h.y, az = q.rotate({0, 0, 1}) * h.z;
        extent = {std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x), std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
                  std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
        size = std::fabs(h.x) + std::fabs(h.y) + std::fabs(h.z);
    }
    const float reach = std::max({std::fabs(center.x), std::fabs(center.y), std::fabs(center.z)});
    const float pad = 1e-3f + 1e-5f * (reach + size);
    lo = {center.x - extent.x - pad, center.y - extent.y - pad, center.z - extent.z - pad};
    hi = {center.x + extent.x + pad, center.y + extent.y + pad, center.z + extent.z + pad};
}

bool boxesApart(const Vec3& alo, const Vec3& ahi, const Vec3& blo, const Vec3& bhi) {
    return ahi.x < blo.x || bhi.x < alo.x || ahi.y < blo.y || bhi.y < alo.y || ahi.z < blo.z ||
           bhi.z < alo.z;
}

// A sphere that contains a shape, apart from a (padded) box: the shape cannot touch the box.
bool sphereApartFromBox(const Vec3& c, float r, const Vec3& lo, const Vec3& hi) {
    const float dx = std::max({lo.x - c.x, 0.0f, c.x - hi.x});
    const float dy = std::max({lo.y - c.y, 0.0f, c.y - hi.y});
    const float dz = std::max({lo.z - c.z, 0.0f, c.z - hi.z});
    return dx * dx + dy * dy + dz * dz > r * r;
}

}  // namespace

void TriggerPass::Grid::gather(const Entry& a, std::vector<std::uint32_t>& out) const {
    for (int x = a.x0; x <= a.x1; ++x)
        for (int z = a.z0; z <= a.z1; ++z) cells.forEach(x, z, [&](std::uint32_t entry) { out.push_back(entry); });
}

void TriggerPass::Grid::fill(const std::vector<Entry>& entries, const std::vector<std::uint32_t>& which, bool triggers) {
    std::size_t records = 0;
    for (const std::uint32_t i : which) {
        const Entry& e = entries[i];
        if (e.trigger == triggers && !e.large) records += std::size_t(e.x1 - e.x0 + 1) * std::size_t(e.z1 - e.z0 + 1);
    }
    cells.reset(records);
    large.clear();
    // From the last entry to the first: a cell gives its entries back in ascending order, which
    // leaves the candidates nearly sorted.
    for (auto it = which.rbegin(); it != which.rend(); ++it) {
        const Entry& e = entries[*it];
        if (e.trigger != triggers || e.large) continue;
        for (int x = e.x0; x <= e.x1; ++x)
            for (int z = e.z0; z <= e.z1; ++z) cells.insert(x, z, *it);
    }
    for (const std::uint32_t i : which)
        if (entries[i].trigger == triggers && entries[i].large) large.push_back(i);
}

TriggerPass::ShapeBits TriggerPass::ShapeBits::of(const Collider& c) {
    ShapeBits bits;
    const float floats[7] = {c.halfExtents.x, c.halfExtents.y, c.halfExtents.z, c.radius, c.center.x, c.center.y, c.center.z};
    bits.words[0] = std::uint32_t(c.shape);
    std::memcpy(&bits.words[1], floats, sizeof floats);
    bits.words[8] = c.isTrigger ? 1u : 0u;
    return bits;
}

TriggerPass::Entry TriggerPass::makeEntry(Collider& c) const {
    Entry e{&c, c.body(), c.worldCenter(), c.boundingRadius(), {}, {}, false, c.isTrigger, false, 0, 0, 0, 0};
    placeOnGrid(e, false);
    return e;
}

// The covered cells of an entry whose centre (and, when its shape changed, radius) is new; its
// box is worked out again when next needed.
void TriggerPass::placeOnGrid(Entry& e, bool shapeChanged) const {
    if (shapeChanged) {
        e.radius = e.collider->boundingRadius();
        e.trigger = e.collider->isTrigger;
    }
    e.boxKnown = false;
    const bool finite = std::isfinite(e.center.x) && std::isfinite(e.center.z) && std::isfinite(e.radius);
    if (finite) {
        e.x0 = cellOf(e.center.x - e.radius);
        e.x1 = cellOf(e.center.x + e.radius);
        e.z0 = cellOf(e.center.z - e.radius);
        e.z1 = cellOf(e.center.z + e.radius);
    } else {
        e.x0 = e.z0 = e.x1 = e.z1 = 0;
    }
    // A shape with no place on the grid is tested against everything, as the pairwise test
    // would (its distance test cannot rule anything out).
    e.large = !finite || e.x1 - e.x0 >= kLargeCells || e.z1 - e.z0 >= kLargeCells;
}

void TriggerPass::snapshot() {
    // Bodies are found again only after a change of the hierarchy (a collider's body() is kept
    // per epoch too), so while the epoch holds every entry still has the body it had.
    const std::uint64_t epoch = colliders_.empty() ? 0 : colliders_.front()->object().runtime().hierarchyEpoch();
    const bool bodiesKnown = entriesValid_ && epoch == epoch_;
    epoch_ = epoch;
    if (!entriesValid_) {
        entries_.clear();
        kept_.clear();
        stillGridsValid_ = false;
    }
    moving_.clear();
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        Collider& c = *colliders_[i];
        if (!entriesValid_) {
            entries_.push_back(makeEntry(c));
            kept_.push_back({&c.object().transform(), c.object().transform().version(), ShapeBits::of(c)});
            if (entries_.back().body) moving_.push_back(std::uint32_t(i));
            continue;
        }
        Entry& e = entries_[i];
        Kept& k = kept_[i];
        const std::uint32_t version = k.transform->version();
        const ShapeBits shape = ShapeBits::of(c);
        const bool sameShape = k.shape == shape;
        if (bodiesKnown && !e.body) {
            // An unmoving entry stays while its place and shape do.
            if (k.transformVersion == version && sameShape) continue;
            stillGridsValid_ = false;
            e = makeEntry(c);
        } else if (bodiesKnown) {
            // A moving entry keeps its body, and its radius while its shape stays.
            e.center = c.worldCenter();
            placeOnGrid(e, !sameShape);
        } else {
            const bool wasStill = !e.body;
            RigidBody* body = c.body();
            if (wasStill && !body && k.transformVersion == version && sameShape) continue;
            // An unmoving entry that changes, starts or stops moving leaves the kept grids.
            if (wasStill || !body) stillGridsValid_ = false;
            e = makeEntry(c);
        }
        k.transformVersion = version;
        k.shape = shape;
        if (e.body) moving_.push_back(std::uint32_t(i));
    }
    entriesValid_ = true;
    if (!stillGridsValid_) {
        still_.clear();
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (!entries_[i].body) still_.push_back(std::uint32_t(i));
        stillTriggers_.fill(entries_, still_, true);
        stillSolids_.fill(entries_, still_, false);
        stillLargeOfBoth_.clear();
        std::merge(stillTriggers_.large.begin(), stillTriggers_.large.end(), stillSolids_.large.begin(),
                   stillSolids_.large.end(), std::back_inserter(stillLargeOfBoth_));
        stillGridsValid_ = true;
        ++stillGeneration_;
        stillCandidates_.resize(entries_.size());
    }
    // A few moving colliders are cheaper to look through than to enter in grids of their own.
    movingInGrids_ = moving_.size() > kMovingWithoutGrids;
    if (movingInGrids_) {
        movingTriggers_.fill(entries_, moving_, true);
        movingSolids_.fill(entries_, moving_, false);
    } else {
        movingTriggers_.large.clear();
        movingSolids_.large.clear();
        for (const std::uint32_t i : moving_)
            if (entries_[i].large) (entries_[i].trigger ? movingTriggers_ : movingSolids_).large.push_back(i);
    }
    movingLargeOfBoth_.clear();
    if (!movingTriggers_.large.empty() || !movingSolids_.large.empty())
        std::merge(movingTriggers_.large.begin(), movingTriggers_.large.end(), movingSolids_.large.begin(),
                   movingSolids_.large.end(), std::back_inserter(movingLargeOfBoth_));
}

// The unmoving entries that may make a pair with a non-large moving entry (sharing a cell, or
// large), ascending: triggers for a solid collider, everything for a trigger.
const std::vector<std::uint32_t>& TriggerPass::stillCandidates(std::uint32_t index) {
    const Entry& a = entries_[index];
    StillCandidates& kept = stillCandidates_[index];
    if (kept.generation == stillGeneration_ && kept.trigger == a.trigger && kept.x0 == a.x0 && kept.z0 == a.z0 &&
        kept.x1 == a.x1 && kept.z1 == a.z1)
        return kept.list;
    cellCandidates_.clear();
    stillTriggers_.gather(a, cellCandidates_);
    if (a.trigger) stillSolids_.gather(a, cellCandidates_);
    std::sort(cellCandidates_.begin(), cellCandidates_.end());
    cellCandidates_.erase(std::unique(cellCandidates_.begin(), cellCandidates_.end()), cellCandidates_.end());
    // Large entries are in no cell: a merge of the two ascending lists keeps the order.
    const std::vector<std::uint32_t>& large = a.trigger ? stillLargeOfBoth_ : stillTriggers_.large;
    kept.list.clear();
    std::merge(cellCandidates_.begin(), cellCandidates_.end(), large.begin(), large.end(), std::back_inserter(kept.list));
    kept.generation = stillGeneration_;
    kept.trigger = a.trigger;
    kept.x0 = a.x0;
    kept.z0 = a.z0;
    kept.x1 = a.x1;
    kept.z1 = a.z1;
    return kept.list;
}

// Every entry that may make a pair with a (sharing a cell, or large), in colliders_' order, once
// each: triggers for a solid collider, everything for a trigger. The unmoving and the moving
// entries are gathered apart, each ascending, and merged.
const std::vector<std::uint32_t>& TriggerPass::gatherCandidates(std::uint32_t index) {
    const Entry& a = entries_[index];
    candidates_.clear();
    if (a.large) {
        for (std::uint32_t i = 0; i < entries_.size(); ++i) candidates_.push_back(i);
        return candidates_;
    }
    const std::vector<std::uint32_t>& still = stillCandidates(index);
    movingCandidates_.clear();
    if (movingInGrids_) {
        movingTriggers_.gather(a, movingCandidates_);
        if (a.trigger) movingSolids_.gather(a, movingCandidates_);
        // The pass skips a moving candidate on a's own body, and one met from its side (the lower
        // id): left out here, before the sort, they are never looked at.
        const std::uint64_t id = a.collider->id();
        std::erase_if(movingCandidates_, [&](std::uint32_t i) {
            const Entry& b = entries_[i];
            return b.body == a.body || b.collider->id() < id;
        });
        std::sort(movingCandidates_.begin(), movingCandidates_.end());
        movingCandidates_.erase(std::unique(movingCandidates_.begin(), movingCandidates_.end()), movingCandidates_.end());
    } else {
        // Those that would share a cell with a: covered cell ranges that meet on both axes (and,
        // as above, not on a's body nor met from their side).
        const std::uint64_t id = a.collider->id();
        for (const std::uint32_t i : moving_) {
            const Entry& b = entries_[i];
            if (b.large || (!a.trigger && !b.trigger) || b.body == a.body || b.collider->id() < id) continue;
            if (b.x0 <= a.x1 && a.x0 <= b.x1 && b.z0 <= a.z1 && a.z0 <= b.z1) movingCandidates_.push_back(i);
        }
    }
    const std::vector<std::uint32_t>& movingLarge = a.trigger ? movingLargeOfBoth_ : movingTriggers_.large;
    if (!movingLarge.empty()) {
        cellCandidates_.clear();
        std::merge(movingCandidates_.begin(), movingCandidates_.end(), movingLarge.begin(), movingLarge.end(),
                   std::back_inserter(cellCandidates_));
        movingCandidates_.swap(cellCandidates_);
    }
    if (movingCandidates_.empty()) return still;
    candidates_.resize(still.size() + movingCandidates_.size());
    std::merge(still.begin(), still.end(), movingCandidates_.begin(), movingCandidates_.end(), candidates_.begin());
    return candidates_;
}

void TriggerPass::run() {
    // Only colliders carried by a rigid body move; contacts between two unmoving colliders are
    // never looked for.
    snapshot();
    current_.clear();
    std::vector<std::pair<Collider*, Collider*>> entered;
    // A moving collider's box is worked out again in each pass (placeOnGrid forgets it); an
    // unmoving one's is kept.
    auto knowBox = [](Entry& e) {
        if (!e.boxKnown) worldBox(*e.collider, e.center, e.lo, e.hi);
        e.boxKnown = true;
    };
    for (const std::uint32_t ai : moving_) {
        Entry& ea = entries_[ai];
        Collider* a = ea.collider;
        for (const std::uint32_t bi : gatherCandidates(ai)) {
            Entry& eb = entries_[bi];
            Collider* b = eb.collider;
            // The entries' trigger flags are this pass's (a kept entry's shape bits include it).
            if (ai == bi || (!ea.trigger && !eb.trigger)) continue;
            if (eb.body == ea.body) continue;
            // A moving pair is met twice; keep it once.
            if (eb.body && b->id() < a->id()) continue;
            const Vec3 d = eb.center - ea.center;
            const float reach = ea.radius + eb.radius;
            if (d.dot(d) > reach * reach) continue;
            // Most pairs that get this far are a collider inside the bounding sphere of a large
            // volume (the sea around a level) whose box it is nowhere near: a's sphere against b's
            // box rules them out before a's own box is worked out.
            knowBox(eb);
            if (sphereApartFromBox(ea.center, ea.radius, eb.lo, eb.hi)) continue;
            knowBox(ea);
            if (boxesApart(ea.lo, ea.hi, eb.lo, eb.hi) || !a->overlaps(*b)) continue;
            Pair key = a->id() < b->id() ? Pair{a->id(), b->id()} : Pair{b->id(), a->id()};
            current_.push_back(key);
            if (!std::binary_search(touching_.begin(), touching_.end(), key)) entered.emplace_back(a, b);
        }
    }
    std::sort(current_.begin(), current_.end());
    current_.erase(std::unique(current_.begin(), current_.end()), current_.end());
    touching_.swap(current_);

    // Delivery after the pass: hold references, since a call may destroy either side.
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> events;
    for (auto [a, b] : entered) events.emplace_back(a->ref<Collider>(), b->ref<Collider>());
    for (auto& [a, b] : events) {
        Collider* ca = a.get();
        Collider* cb = b.get();
        // An earlier call may have taken either side out of the scene, and its contacts with it.
        if (ca && cb && ca->inPass() && cb->inPass()) deliverEnter(*ca, *cb);
    }
}

void TriggerPass::deliverEnter(Collider& a, Collider& b) {
    auto refB = b.ref<Collider>();
    notify(a, b);
    if (Collider* stillB = refB.get()) {
        if (auto refA = a.ref<Collider>(); refA) notify(*stillB, a);
    }
}

}  // namespace th
