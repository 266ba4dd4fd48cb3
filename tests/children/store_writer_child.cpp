// Child for the store crash test: writes whole frames to the store at argv[1] until it is killed.
#include <cstdio>

#include "engine/prefs_store.h"
#include "store_writer_frame.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s STORE_PATH\n", argv[0]);
        return 2;
    }
    auto store = th::PrefsStore::open(argv[1]);
    // Tells the test that frames start now, so its kill delays do not depend on start-up time.
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    // Continue after the last frame that reached the disk, so frame numbers only grow.
    for (int frame = store->getInt("Frame", -1) + 1;; ++frame) {
        th::test::writeFrame(*store, frame);
        store->endFrame();
    }
}
