// The kept shadow map's bookkeeping: when its placement moves (and then by whole texels only),
// and which casters it may keep, with every way the kept depth goes out of date.
#include "desktop/shadow_casters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace th::desktop {
namespace {

Mat4 at(float x) { return trs({x, 0, 0}, {}, {1, 1, 1}); }

TEST(ShadowCasterTracker, KeepsOnlyWhatRestsAndNoticesWhenItMovesOrGoes) {
    ShadowCasterTracker tracker;
    int parked = 0, driving = 0, coin = 0;  // their addresses name three renderers
    const int mesh = 0;
    const auto frame = [&](float drive, bool parkedThere) {
        tracker.beginFrame();
        if (parkedThere) tracker.isKept(&parked, &mesh, at(5));
        tracker.isKept(&driving, &mesh, at(drive));
        tracker.isKept(&coin, &mesh, trs({}, Quat::euler(0, drive * 10, 0), {1, 1, 1}));
        return tracker.endFrame();
    };
    for (int i = 0; i <= ShadowCasterTracker::kStillFrames; ++i) EXPECT_FALSE(frame(float(i), true));
    EXPECT_TRUE(tracker.isStill(&parked));
    EXPECT_FALSE(tracker.isStill(&driving));
    EXPECT_FALSE(tracker.isStill(&coin)) << "a spinning caster changes every frame";

    tracker.clearKept();
    tracker.markKept(&parked);
    tracker.beginFrame();
    EXPECT_TRUE(tracker.isKept(&parked, &mesh, at(5)));
    EXPECT_FALSE(tracker.isKept(&driving, &mesh, at(40)));
    EXPECT_FALSE(tracker.endFrame()) << "only casters outside the kept depth moved";

    // The kept caster moves: out of date at once, and no longer kept.
    tracker.beginFrame();
    EXPECT_FALSE(tracker.isKept(&parked, &mesh, at(5.01f)));
    EXPECT_TRUE(tracker.endFrame());

    // Kept again, then gone (a picked-up object, a new scene).
    tracker.clearKept();
    tracker.markKept(&parked);
    tracker.beginFrame();
    tracker.isKept(&parked, &mesh, at(5.01f));
    EXPECT_FALSE(tracker.endFrame());
    EXPECT_TRUE(frame(50, false));
    EXPECT_FALSE(tracker.isStill(&parked));

    // The same place with another mesh is a change too.
    const int otherMesh = 0;
    tracker.clearKept();
    tracker.markKept(&driving);
    tracker.beginFrame();
    tracker.isKept(&driving, &otherMesh, at(50));
    EXPECT_TRUE(tracker.endFrame());
}

// Where a world point falls on the map, in texels.
Vec3 texel(const ShadowPlacement& placement, Vec3 world, int size) {
    const Vec3 p = placement.lightViewProjection().transformPoint(world);
    return {(p.x * 0.5f + 0.5f) * float(size), (p.y * 0.5f + 0.5f) * float(size), p.z};
}

TEST(ShadowPlacement, StaysWhileTheViewIsInsideAndMovesByWholeTexels) {
    constexpr int kSize = 2048;
    const Vec3 toSun = normalized({0.4f, 0.8f, 0.3f});
    ShadowPlacement placement;
    ShadowPlacement::View view{{10, 5, 20}, {0, -0.2f, 1}, 60, 16.0f / 9.0f, 70, toSun, kSize};
    EXPECT_TRUE(placement.update(view));
    const Vec3 mark{14.3f, 0.7f, 51.9f};
    const Vec3 first = texel(placement, mark, kSize);

    // Driving a few metres and turning a little keeps the map where it is.
    view.eye = view.eye + Vec3{0, 0, 3};
    view.forward = {0.1f, -0.2f, 1};
    EXPECT_FALSE(placement.update(view));
    EXPECT_EQ(texel(placement, mark, kSize).x, first.x);

    // Far enough, it moves; a point on the ground keeps its place within a texel.
    view.eye = view.eye + Vec3{0, 0, 40};
    EXPECT_TRUE(placement.update(view));
    const Vec3 moved = texel(placement, mark, kSize);
    EXPECT_NE(moved.x - first.x, 0.0f);
    for (float shift : {moved.x - first.x, moved.y - first.y})
        EXPECT_NEAR(shift, std::round(shift), 0.02f) << "the map moved by part of a texel: shadow edges would crawl";
    // The point is still on the map, and its box covers it with a texel to spare.
    const ShadowPlacement::Rect r = placement.texelsOf(mark - Vec3{0.5f, 0.5f, 0.5f}, mark + Vec3{0.5f, 0.5f, 0.5f});
    ASSERT_FALSE(r.empty());
    EXPECT_LT(float(r.x0), moved.x - 1);
    EXPECT_GT(float(r.x1), moved.x + 1);
    EXPECT_LT(float(r.y0), moved.y - 1);
    EXPECT_GT(float(r.y1), moved.y + 1);
    // Off the map: nothing to copy.
    EXPECT_TRUE(placement.texelsOf(mark + Vec3{5000, 0, 0}, mark + Vec3{5001, 1, 1}).empty());

    // The sun or the map's size changes: placed again even where the camera stands still.
    view.toSun = normalized({0.41f, 0.8f, 0.3f});
    EXPECT_TRUE(placement.update(view));
    EXPECT_FALSE(placement.update(view));
    view.mapSize = 512;
    EXPECT_TRUE(placement.update(view));
    // The kept map's depth spans more metres than an unkept one: its bias is smaller.
    EXPECT_LT(placement.depthBias(0.0012f), 0.0012f);
    EXPECT_GT(placement.depthBias(0.0012f), 0.0008f);
}

}  // namespace
}  // namespace th::desktop
