// The garage's card for the truck on the stand: its name and three bars from its real driving
// values (top speed, pulling power per tonne, fuel range), each bar a share of the best truck's.
#pragma once

#include "engine/describe.h"
#include "engine/widgets.h"

namespace th::content {

class TruckCard : public Behaviour {
    TH_BEHAVIOUR(TruckCard)
   public:
    static void describe(TypeBuilder<TruckCard>& b) {
        b.field("truckName", &TruckCard::truckName)
            .field("bars", &TruckCard::bars)
            .field("values", &TruckCard::values);
    }

    Ref<Text> truckName;
    std::vector<Ref<Image>> bars;   // speed, power, fuel: fill 0..1
    std::vector<Ref<Text>> values;  // the same three as numbers with units

    void onUpdate() override;

   private:
    int shown_ = -1;
};

}  // namespace th::content
