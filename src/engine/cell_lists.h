// Items by square cell of the ground plane, for broadphase passes that are remade every step:
// a hash table of cells, each with the list of items entered into it. Filled anew each pass
// (reset, then insert), it costs no sort and no allocation once its buffers have grown. Two
// cells that share a table slot only ever give extra items, never lose one, so a caller that
// tests its candidates exactly gets the same answer as with a perfect map.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace th {

class CellLists {
public:
    // Empties the table and sizes it for about this many (cell, item) entries.
    void reset(std::size_t expectedEntries) {
        // At most half the slots in use keeps the probes short.
        std::size_t slots = 64;
        shift_ = 58;
        while (slots < 2 * expectedEntries) {
            slots *= 2;
            --shift_;
        }
        slotCell_.assign(slots, 0);
        slotHead_.assign(slots, -1);
        entries_.clear();
    }

    // Items of one cell come back last inserted first.
    void insert(int x, int z, std::uint32_t item) {
        if (2 * (entries_.size() + 1) > slotHead_.size()) grow();
        link(key(x, z), item);
    }

    template <class Fn>
    void forEach(int x, int z, Fn&& fn) const {
        if (slotHead_.empty()) return;
        for (std::int32_t e = slotHead_[find(key(x, z))]; e >= 0; e = entries_[std::size_t(e)].previous)
            fn(entries_[std::size_t(e)].item);
    }

    // The cell of a coordinate, given the inverse of the cell size, held to a range where cell
    // arithmetic cannot overflow. Callers keep non-finite shapes out of the cells.
    static int cellOf(float v, float inverseCellSize) {
        float c = v * inverseCellSize;
        if (!(c > -1e9f)) c = -1e9f;  // a NaN ends here too
        if (c > 1e9f) c = 1e9f;
        const int i = int(c);
        return float(i) > c ? i - 1 : i;
    }

private:
    static std::uint64_t key(int x, int z) {
        return (std::uint64_t(std::uint32_t(x)) << 32) | std::uint64_t(std::uint32_t(z));
    }
    struct Entry {
        std::uint32_t item;
        std::int32_t previous;  // the cell's entry before this one, -1 for its first
        std::uint64_t cell;
    };

    void link(std::uint64_t cell, std::uint32_t item) {
        const std::size_t slot = find(cell);
        slotCell_[slot] = cell;
        entries_.push_back({item, slotHead_[slot], cell});
        slotHead_[slot] = std::int32_t(entries_.size() - 1);
    }

    // More entries than reset was told of: a table twice the size, same lists in the same order.
    void grow() {
        std::vector<Entry> old;
        old.swap(entries_);
        reset(old.size() + 1);
        for (const Entry& e : old) link(e.cell, e.item);
    }

    // The slot that holds the cell, or the empty slot where it would go.
    std::size_t find(std::uint64_t cell) const {
        const std::size_t mask = slotHead_.size() - 1;
        std::size_t slot = std::size_t((cell * 0x9E3779B97F4A7C15ull) >> shift_);
        while (slotHead_[slot] >= 0 && slotCell_[slot] != cell) slot = (slot + 1) & mask;
        return slot;
    }

    std::vector<std::uint64_t> slotCell_;
    std::vector<std::int32_t> slotHead_;                        // last entry of the cell, -1 when empty
    std::vector<Entry> entries_;
    unsigned shift_ = 58;
};

}  // namespace th
