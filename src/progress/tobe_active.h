// Makes another object follow this behaviour's activation.
#pragma once

#include "engine/describe.h"

namespace th {

class TobeActive : public Behaviour {
    TH_BEHAVIOUR(TobeActive)
public:
    static void describe(TypeBuilder<TobeActive>& b) { b.field("menuset", &TobeActive::menuset); }

    ObjectRef menuset;

    void onEnable() override;
    void onDisable() override;
};

}  // namespace th
