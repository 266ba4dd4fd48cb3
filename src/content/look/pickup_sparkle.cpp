// Sparkles on the frame a pick-up turns taken.
#include "content/look/pickup_sparkle.h"

#include "engine/render.h"
#include "level/item.h"

namespace th::content::look {

void PickupSparkle::onUpdate() {
    const auto& children = object().children();
    taken_.resize(children.size(), false);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Item* item = children[i]->get<Item>();
        const bool taken = item && item->taken;
        if (taken && !taken_[i])
            if (auto* burst = children[i]->get<ParticleBurst>()) ++burst->bursts;
        taken_[i] = taken;
    }
}

}  // namespace th::content::look
