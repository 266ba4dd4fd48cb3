// A dispatch list of behaviours for one moment. Removal leaves a hole, so the list can change
// while it is being walked; entries added during a walk wait for the next one. Holes are
// compacted after a walk, or once they are half the list, so removing many behaviours (a scene
// unload) costs linear time, not quadratic.
#pragma once

#include <vector>

namespace th {

class Behaviour;

class MomentList {
   public:
    void add(Behaviour* behaviour, int& slot) {
        slot = int(items_.size());
        items_.push_back({behaviour, &slot});
    }

    void remove(int& slot) {
        if (slot < 0) return;
        items_[std::size_t(slot)] = {nullptr, nullptr};
        slot = -1;
        ++holes_;
        if (walking_ == 0 && holes_ * 2 > items_.size()) compact();
    }

    template <class F>
    void forEach(F&& call) {
        ++walking_;
        const std::size_t count = items_.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Behaviours live apart in memory; asking for one a few entries ahead hides most of
            // the cache misses of a long list.
            if (i + kPrefetchAhead < count) __builtin_prefetch(items_[i + kPrefetchAhead].behaviour);
            if (Behaviour* b = items_[i].behaviour) call(*b);
        }
        --walking_;
        if (walking_ == 0 && holes_ > 0) compact();
    }

    std::size_t size() const { return items_.size() - holes_; }

   private:
    static constexpr std::size_t kPrefetchAhead = 16;
    struct Item {
        Behaviour* behaviour;
        int* slot;  // where the behaviour keeps its index, rewritten when compacting
    };

    void compact() {
        std::size_t out = 0;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (!items_[i].behaviour) continue;
            items_[out] = items_[i];
            *items_[out].slot = int(out);
            ++out;
        }
        items_.resize(out);
        holes_ = 0;
    }

    std::vector<Item> items_;
    std::size_t holes_ = 0;
    int walking_ = 0;
};

}  // namespace th
