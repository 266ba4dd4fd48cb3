// The rating popup's registered instance and the popup object the ad policy activates.
#pragma once

#include "engine/describe.h"

namespace th {

class RateManager : public Behaviour {
    TH_BEHAVIOUR(RateManager)
public:
    static void describe(TypeBuilder<RateManager>& b) {
        b.field("Rateobjj", &RateManager::Rateobjj).staticField("mee", &mee).statics([] { mee = {}; });
    }

    static Ref<RateManager> mee;
    // The whole popup; inactive until the ad policy activates it.
    ObjectRef Rateobjj;

    void onStart() override { mee = ref<RateManager>(); }
};

}  // namespace th
