// Keeps its own scene object alive across later scene loads.
#pragma once

#include "engine/describe.h"
#include "engine/runtime.h"

namespace th {

class DontDestroyObj : public Behaviour {
    TH_BEHAVIOUR(DontDestroyObj)
public:
    void onStart() override { runtime().keepAcrossLoads(object()); }
};

}  // namespace th
