// Input state: held state lasts, this-frame flags are cleared at the end of the frame.
#include <gtest/gtest.h>

#include "recording_behaviour.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

TEST(Input, ThisFrameFlagsLastOneFrameAndHeldStateLasts) {
    Journal j;
    GameFixture fx({}, false);
    // The probe samples the input inside its update call, because the this-frame flags are already
    // cleared by the time frames() returns.
    Input& input = fx.rt().input();
    auto& probe = probeObject(fx.rt(), j, "p");
    std::string seen;
    probe.on("update", [&] {
        seen = std::string(input.keyDown("E") ? "down " : "") + (input.key("E") ? "held " : "") +
               (input.keyUp("E") ? "up " : "") + (input.pointer().downThisFrame ? "pdown " : "") +
               (input.pointer().held ? "pheld " : "") + (input.pointer().upThisFrame ? "pup " : "");
    });
    input.pressKey("E");
    input.pointerDown(100, 200);
    fx.frames(1);
    EXPECT_EQ(seen, "down held pdown pheld ");
    fx.frames(1);
    EXPECT_EQ(seen, "held pheld ");
    // With no update between release and frame, the next update sees only the up flags: held is
    // already false, and the frame after that sees nothing.
    input.releaseKey("E");
    input.pointerUp(110, 210);
    fx.frames(1);
    EXPECT_EQ(seen, "up pup ");
    fx.frames(1);
    EXPECT_EQ(seen, "");
    // The last pointer position outlives the release.
    EXPECT_EQ(input.pointer().x, 110);
    EXPECT_FALSE(input.keyDown("E") || input.keyUp("E"));
}

TEST(Input, AxesAreClampedAndKeptUntilWritten) {
    GameFixture fx({}, false);
    Input& input = fx.rt().input();
    EXPECT_EQ(input.axis("Horizontal"), 0.0f);
    input.setAxis("Horizontal", 3.0f);
    input.setAxis("Vertical", -0.25f);
    // Two frames pass so that a reset at the end of a frame would show up here as 0.
    fx.frames(2);
    EXPECT_EQ(input.axis("Horizontal"), 1.0f);
    EXPECT_EQ(input.axis("Vertical"), -0.25f);
    // Clamping works on both sides: 3 became 1, and -7 becomes -1.
    input.setAxis("Vertical", -7.0f);
    EXPECT_EQ(input.axis("Vertical"), -1.0f);
}

}  // namespace
}  // namespace th::test
