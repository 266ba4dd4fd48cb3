// Fuzz target: a terrain cache file's payload decoded, as a start reads the user's cache folder
// (after its size and checksum checks, which a damaged or hand-made file may pass).
#include "asset_fuzz.h"
#include "kit/terrain.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = th::fuzz::asText(data, size);
    if (auto terrain = th::Terrain::decode(bytes)) {
        terrain->height(0, 0);
        terrain->normal(1, 1);
        if (terrain->encode() != bytes) __builtin_trap();  // decoding loses or adds nothing
    }
    return 0;
}
