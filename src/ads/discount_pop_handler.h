// The discount pop-up that the ad policy opens on a level-select request at the configured count.
#pragma once

#include "engine/describe.h"

namespace th {

class DiscountPopHandler : public Behaviour {
    TH_BEHAVIOUR(DiscountPopHandler)
public:
    static void describe(TypeBuilder<DiscountPopHandler>& b) {
        b.field("D_pop", &DiscountPopHandler::D_pop)
            .op("OpenPop", &DiscountPopHandler::OpenPop)
            .op("Close", &DiscountPopHandler::Close)
            .staticField("_instance", &_instance)
            .statics([] { _instance = {}; });
    }

    // The instance that started last; empty while its scene is not loaded.
    static Ref<DiscountPopHandler> _instance;
    // The pop-up panel, inactive until opened.
    ObjectRef D_pop;

    void OpenPop() {
        if (SceneObject* pop = D_pop.get()) pop->setActive(true);
    }
    void Close() {
        if (SceneObject* pop = D_pop.get()) pop->setActive(false);
    }
    // Registered as it comes to life, so a level-select request made while its scene opens
    // finds it; and again before its first frame, so the instance that started last holds it.
    void onCreate() override { _instance = ref<DiscountPopHandler>(); }
    void onStart() override { _instance = ref<DiscountPopHandler>(); }
};

}  // namespace th
