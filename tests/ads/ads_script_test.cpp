// Ads through the real console program: the repository's script plays the menu video, the
// resume offer's video and the level-complete interstitial with --strict, so any failed check
// ends the run with status 1.
#include <gtest/gtest.h>

#include "support/console_script.h"

namespace th::test {
namespace {

TEST(AdsScriptTest, PlaysVideosAndTheLevelCompleteInterstitialOnAFreshStore) {
    expectStrictScriptPasses(TRAILHAUL_CONSOLE_BIN, TRAILHAUL_SOURCE_DIR "/tests/ads/scripts/ads_loop.txt");
}

}  // namespace
}  // namespace th::test
