// The horn: horn-on starts the horn unless it is playing; horn-off switches to the release sound.
#include "kit/horn.h"

#include <gtest/gtest.h>

#include "support/game_fixture.h"

namespace th::test {
namespace {

TEST(HornTest, OnStartsOnceOffPlaysTheReleaseAndOnWorksAgain) {
    GameFixture fx;
    // Unwired, as on the driving-input object: the horn makes its own two sources.
    auto& horn = fx.rt().createObject("Input").add<Horn>();
    AudioSource* sound = horn.hornSound.get();
    AudioSource* release = horn.releaseSound.get();
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(release, nullptr);
    EXPECT_TRUE(sound->loop);

    horn.HornOn();
    horn.HornOn();  // held: not restarted
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_EQ(sound->playCount(), 1);
    horn.HornOff();
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_TRUE(release->isPlaying());
    EXPECT_EQ(release->playCount(), 1);
    horn.HornOn();  // the release sound does not block the next press
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_FALSE(release->isPlaying());
    EXPECT_EQ(sound->playCount(), 2);
    horn.HornOff();
    horn.HornOff();  // each horn-off plays the release again
    EXPECT_EQ(release->playCount(), 3);
}

TEST(HornTest, WithoutSourcesItWarnsAndDoesNothing) {
    GameFixture fx;
    auto& horn = fx.rt().createObject("Input").add<Horn>();
    horn.hornSound->object().destroy();
    horn.releaseSound->object().destroy();
    fx.frames(1);
    horn.HornOn();
    horn.HornOff();
    EXPECT_EQ(fx.logCount("Horn: no horn sound"), 1u);
}

}  // namespace
}  // namespace th::test
