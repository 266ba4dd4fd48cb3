// Picks one of five scenery variants at random when a level scene starts.
#pragma once

#include <vector>

#include "engine/describe.h"

namespace th {

class LevelLoader : public Behaviour {
    TH_BEHAVIOUR(LevelLoader)
   public:
    static void describe(TypeBuilder<LevelLoader>& b) { b.field("Levels", &LevelLoader::Levels); }

    // How many variants the draw chooses from (the first five entries).
    static constexpr int kVariants = 5;

    std::vector<ObjectRef> Levels;

    void onStart() override;
};

}  // namespace th
