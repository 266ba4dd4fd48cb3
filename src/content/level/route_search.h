// The distance along a level's route of a position, for readers that ask every frame (the HUD,
// the ghost's gap): HudReadout::distanceAlong's answer to the bit, found with fewer points looked
// at. The route's points are taken in blocks with a box each; the search starts from the point
// found last time, and a block whose box is farther than the best point so far is passed over.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/math.h"

namespace th::content {

struct LevelPlan;

class RouteSearch {
public:
    // As HudReadout::distanceAlong(plan, position, near).
    float distanceAlong(const LevelPlan& plan, Vec3 position, float near);

    static constexpr std::size_t kBlockPoints = 8;

private:
    struct Block {
        float x0, z0, x1, z1;  // the box of its points on the ground
    };
    void prepare(const LevelPlan& plan);

    const LevelPlan* plan_ = nullptr;
    std::size_t points_ = 0;  // the route's point count the blocks were made for
    std::vector<Block> blocks_;
    std::size_t last_ = 0;  // the nearest point of the last search
    bool lastKnown_ = false;
    // The window's ends of the last search: the next one's are a step or two from them.
    std::size_t from_ = 0, to_ = 0;
};

}  // namespace th::content
