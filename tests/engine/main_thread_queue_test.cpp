// The main-thread queue: work posted from other threads runs at the first step of the next frame.
#include <gtest/gtest.h>

#include <thread>

#include "recording_behaviour.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

TEST(MainThreadQueue, PostFromAnotherThreadRunsOnTheMainThreadBeforeTheFramesCalls) {
    Journal j;
    GameFixture fx({}, false);
    probeObject(fx.rt(), j, "p");
    const auto mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    std::thread worker([&] {
        fx.rt().mainThread().post([&] {
            ranOn = std::this_thread::get_id();
            j.push_back("completion");
        });
    });
    // The join guarantees that the post has happened and that the worker no longer touches
    // anything when the main thread reads j.
    worker.join();
    EXPECT_TRUE(j.empty() || j.back() != "completion") << "nothing runs before the frame";
    fx.frames(1);
    EXPECT_EQ(ranOn, mainThread);
    ASSERT_GE(j.size(), 3u);
    // The probe's creation and enable calls fill j[0] and j[1], so index 2 is the first thing the
    // frame itself records.
    EXPECT_EQ(j[2], "completion") << "after the creation calls, before p.start";
    EXPECT_EQ(j[3], "p.start");
}

TEST(MainThreadQueue, ManyThreadsLoseNothingAndPostsFromATaskWaitForTheNextFrame) {
    GameFixture fx({}, false);
    MainThreadQueue& queue = fx.rt().mainThread();
    int ran = 0, chained = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            // The plain counter needs no lock: the workers only post, and the increments run one
            // after another during the frame. 4 threads times 250 posts make 1000.
            for (int i = 0; i < 250; ++i) queue.post([&] { ++ran; });
        });
    for (auto& w : workers) w.join();
    // The inner post happens while the queue is being drained, so it stays queued: chained is 0
    // after one frame and 1 after two.
    queue.post([&] { queue.post([&] { ++chained; }); });
    fx.frames(1);
    EXPECT_EQ(ran, 1000);
    EXPECT_EQ(chained, 0);
    EXPECT_FALSE(queue.empty());
    fx.frames(1);
    EXPECT_EQ(chained, 1);
}

}  // namespace
}  // namespace th::test
