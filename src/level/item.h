// A collectable pick-up: worth `score` coins, taken until ReScore makes it collectable again.
#pragma once

#include "engine/describe.h"

namespace th {

class Item : public Behaviour {
    TH_BEHAVIOUR(Item)
   public:
    static void describe(TypeBuilder<Item>& b) {
        b.field("taken", &Item::taken).field("score", &Item::score).routine("ReScore", &Item::ReScore);
    }

    // Seconds of scaled time a taken pick-up stays taken.
    static constexpr float kRespawnSeconds = 10.0f;

    bool taken = false;
    int score = 0;

    Routine ReScore();
};

}  // namespace th
