// Reads the data files a level start needs ahead, on a thread of its own: the terrain (from its
// cache), the level layout, the scenery and the truck shapes (in the order the level scene asks
// for them), about 4 ms of parsing and checking that would otherwise stand between the menu and
// the level's first frame. The main thread meanwhile opens the store, installs the game and
// plays the menu; when it asks for one of them first, it waits for that one (each is loaded
// once, under its own lock, whoever asks first).
#pragma once

#include <thread>

namespace th::content {

class AssetWarmUp {
public:
    // Points the kit at the game's data folder (as installGame does) and starts the thread.
    AssetWarmUp();
    // Waits for the thread: nothing it reads is left half loaded at exit.
    ~AssetWarmUp();
    AssetWarmUp(const AssetWarmUp&) = delete;
    AssetWarmUp& operator=(const AssetWarmUp&) = delete;

private:
    std::thread thread_;
};

}  // namespace th::content
