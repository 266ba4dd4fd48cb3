// A fast hash for the short text keys of the preferences store, usable with string_view lookups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace th {

// Store keys are mostly under 16 bytes and read every frame: this reads them in at most two
// overlapping word loads and folds with one 128-bit multiply (the wyhash mixing step), which
// costs a fraction of std::hash's byte loop.
struct PrefsKeyHash {
    using is_transparent = void;

    std::size_t operator()(std::string_view key) const noexcept {
        const char* p = key.data();
        std::size_t n = key.size();
        std::uint64_t seed = 0x9e3779b97f4a7c15ull ^ n;
        for (; n > 16; p += 16, n -= 16) seed = mix(load8(p) ^ 0xa0761d6478bd642full, load8(p + 8) ^ seed);
        std::uint64_t a = 0, b = 0;
        if (n >= 8) {
            a = load8(p);
            b = load8(p + n - 8);
        } else if (n >= 4) {
            a = load4(p);
            b = load4(p + n - 4);
        } else if (n > 0) {
            a = (std::uint64_t(std::uint8_t(p[0])) << 16) | (std::uint64_t(std::uint8_t(p[n / 2])) << 8) |
                std::uint8_t(p[n - 1]);
        }
        return std::size_t(mix(a ^ 0xe7037ed1a0b428dbull, b ^ seed));
    }

private:
    static std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
        const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
        return std::uint64_t(product) ^ std::uint64_t(product >> 64);
    }
    static std::uint64_t load8(const char* p) {
        std::uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static std::uint64_t load4(const char* p) {
        std::uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
};

}  // namespace th
