// The longest the first scene waits for the remote data before it goes on to the menu: its
// three downloads (game document, common document, picture) may each take up to the web
// time-out, which would keep a player on the splash for a minute or more. Counted in real time
// (the answers come in real time), from the scene's first frame. An answer that arrives later is
// still applied; it does not load the menu again (JsonReader checks the scene). A promotion panel
// that is already showing is the player's to close: the deadline leaves it alone.
#pragma once

#include <chrono>

#include "engine/describe.h"

namespace th::content {

class FirstSceneDeadline : public Behaviour {
    TH_BEHAVIOUR(FirstSceneDeadline)
public:
    static constexpr double kDefaultWaitSeconds = 5.0;
    double waitSeconds = kDefaultWaitSeconds;  // tests shorten it

    void onStart() override;
    void onUpdate() override;

private:
    std::chrono::steady_clock::time_point started_;
};

}  // namespace th::content
