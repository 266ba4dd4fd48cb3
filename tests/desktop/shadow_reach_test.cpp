// Where on the screen a few casters' shadows can fall: the rectangle holds the caster and the
// ground its shadow reaches, stays small where the ground is known, is cut at the camera's
// near side instead of growing to the whole screen, and rectangles that overlap merge.
#include "desktop/shadow_reach.h"

#include <gtest/gtest.h>

#include <vector>

namespace th::test {
namespace {

using desktop::Mat4;
using desktop::ShadowFloor;
using desktop::ShadowReach;
using desktop::WorldBox;

constexpr int kWidth = 1280, kHeight = 720;

// A camera 4 m up, 8 m behind the origin, looking along +z and a little down.
Mat4 chaseView() {
    const Vec3 eye{0, 4, -8};
    const Vec3 forward = desktop::normalized({0, -0.3f, 1});
    return desktop::perspective(60, float(kWidth) / float(kHeight), 0.1f, 400) * desktop::viewFrom(eye, forward, {0, 1, 0});
}

// The pixel a world point lands on.
std::pair<float, float> pixelOf(const Mat4& viewProjection, Vec3 p) {
    const float x = viewProjection.at(0, 0) * p.x + viewProjection.at(0, 1) * p.y + viewProjection.at(0, 2) * p.z + viewProjection.at(0, 3);
    const float y = viewProjection.at(1, 0) * p.x + viewProjection.at(1, 1) * p.y + viewProjection.at(1, 2) * p.z + viewProjection.at(1, 3);
    const float w = viewProjection.at(3, 0) * p.x + viewProjection.at(3, 1) * p.y + viewProjection.at(3, 2) * p.z + viewProjection.at(3, 3);
    return {(x / w + 1) * 0.5f * kWidth, (y / w + 1) * 0.5f * kHeight};
}

bool holds(const ShadowReach& r, std::pair<float, float> pixel) {
    return pixel.first >= float(r.x0) && pixel.first <= float(r.x1) && pixel.second >= float(r.y0) && pixel.second <= float(r.y1);
}

// Flat ground at height 0 over a 200 m square.
struct FlatGround {
    HeightfieldData field;
    FlatGround() {
        field.samples = 101;
        field.spacing = 2;
        field.heights.assign(std::size_t(101 * 101), 0.0f);
    }
    ShadowFloor floor() const { return {&field, {0, 0, 0}}; }
};

const Vec3 kToSun = desktop::normalized({0.4f, 0.8f, 0.3f});
const WorldBox kTruck{{-1, 0, -2.5f}, {1, 2, 2.5f}};

TEST(ShadowReachTest, HoldsTheCasterAndWhereItsShadowLands) {
    const Mat4 vp = chaseView();
    const FlatGround ground;
    const auto reaches = desktop::shadowReaches({kTruck}, kToSun, ground.floor(), vp, kWidth, kHeight);
    ASSERT_EQ(reaches.size(), 1u);
    const ShadowReach& r = reaches[0];
    // The top corners' shadows on the flat ground: along the light until y is 0.
    for (float x : {-1.0f, 1.0f})
        for (float z : {-2.5f, 2.5f}) {
            const Vec3 top{x, 2, z};
            const Vec3 landed = top - kToSun * (2 / kToSun.y);
            EXPECT_TRUE(holds(r, pixelOf(vp, top))) << x << " " << z;
            EXPECT_TRUE(holds(r, pixelOf(vp, landed))) << "shadow of " << x << " " << z;
        }
    EXPECT_FLOAT_EQ(r.world.min.y, 0.0f) << "the shadow falls no deeper than the known ground";
    EXPECT_LT(float((r.x1 - r.x0) * (r.y1 - r.y0)), 0.25f * kWidth * kHeight) << "a truck's shadow is a small part of the view";
}

TEST(ShadowReachTest, WithoutGroundTheShadowMayFallFurther) {
    const Mat4 vp = chaseView();
    const auto known = desktop::shadowReaches({kTruck}, kToSun, FlatGround().floor(), vp, kWidth, kHeight);
    const auto unknown = desktop::shadowReaches({kTruck}, kToSun, ShadowFloor{}, vp, kWidth, kHeight);
    ASSERT_EQ(known.size(), 1u);
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_FLOAT_EQ(unknown[0].world.min.y, kTruck.min.y - desktop::kShadowDrop);
    EXPECT_LE(unknown[0].x0, known[0].x0);
    EXPECT_LE(unknown[0].y0, known[0].y0);
    EXPECT_GE(unknown[0].x1, known[0].x1);
    EXPECT_GE(unknown[0].y1, known[0].y1);
}

TEST(ShadowReachTest, BehindTheCameraNothingAndAroundItOnlyWhatIsInView) {
    const Mat4 vp = chaseView();
    const FlatGround ground;
    EXPECT_TRUE(desktop::shadowReaches({{{-1, 0, -30}, {1, 2, -25}}}, kToSun, ground.floor(), vp, kWidth, kHeight).empty());
    // The camera inside a caster's box (a bonnet camera): bounded by what lies ahead of the eye.
    const auto around = desktop::shadowReaches({{{-1, 0, -10}, {1, 3.5f, -6}}}, kToSun, ground.floor(), vp, kWidth, kHeight);
    ASSERT_EQ(around.size(), 1u);
    EXPECT_GE(around[0].x0, 0);
    EXPECT_LE(around[0].x1, kWidth);
    EXPECT_GT(around[0].x1 - around[0].x0, 0);
    EXPECT_LT(around[0].y1, kHeight) << "the box ends 2 m ahead of the eye, below the horizon";
}

TEST(ShadowReachTest, OverlappingRectanglesMergeAndDistantOnesStayApart) {
    const Mat4 vp = chaseView();
    const FlatGround ground;
    const WorldBox wheel{{-1.2f, -0.2f, 1.5f}, {-0.8f, 0.6f, 2.3f}}, coin{{20, 0.5f, 40}, {20.5f, 1.1f, 40.1f}};
    const auto reaches = desktop::shadowReaches({kTruck, wheel, coin}, kToSun, ground.floor(), vp, kWidth, kHeight);
    ASSERT_EQ(reaches.size(), 2u);
    const auto& truck = reaches[0].world.max.z < 10 ? reaches[0] : reaches[1];
    EXPECT_LE(truck.world.min.x, wheel.min.x) << "the wheel's reach joined the truck's";
    EXPECT_FLOAT_EQ(truck.highestBottom, 0.0f) << "the truck's and the wheel's boxes both stand on the ground";
    EXPECT_FALSE(holds(truck, pixelOf(vp, {20.25f, 0.8f, 40.05f})));
}

}  // namespace
}  // namespace th::test
