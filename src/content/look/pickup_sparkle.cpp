// Sparkles on the frame a pick-up turns taken.
#include "content/look/pickup_sparkle.h"

#include "engine/render.h"
#include "engine/scene_object.h"
#include "level/item.h"

namespace th::content::look {

void PickupSparkle::onUpdate() {
    const auto& children = object().children();
    watched_.resize(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
        Watched& w = watched_[i];
        // Looked up again only when a different pick-up stands at this place (or what was found
        // is gone); searching every pick-up's components every frame was most of this look's cost.
        if (w.object != children[i].get() || w.item.empty()) {
            w.object = children[i].get();
            Item* item = children[i]->get<Item>();
            ParticleBurst* burst = children[i]->get<ParticleBurst>();
            w.item = item ? item->ref<Item>() : Ref<Item>{};
            w.burst = burst ? burst->ref<ParticleBurst>() : Ref<ParticleBurst>{};
            w.taken = false;
        }
        const Item* item = w.item.get();
        const bool taken = item && item->taken;
        if (taken && !w.taken)
            if (ParticleBurst* burst = w.burst.get()) ++burst->bursts;
        w.taken = taken;
    }
}

}  // namespace th::content::look
