// Application pause and resume: which behaviours hear of it.
#include <gtest/gtest.h>

#include "recording_behaviour.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

TEST(ApplicationPause, ReachesActiveEnabledBehaviours) {
    Journal j;
    GameFixture fx({}, false);
    probeObject(fx.rt(), j, "on");
    probeObject(fx.rt(), j, "off").setEnabled(false);
    probeObject(fx.rt(), j, "hidden").object().setActive(false);
    j.clear();
    fx.rt().setApplicationPaused(true);
    fx.rt().setApplicationPaused(false);
    EXPECT_EQ(j, (Journal{"on.pause:true", "on.pause:false"}));
}

}  // namespace
}  // namespace th::test
