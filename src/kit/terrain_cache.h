// The terrain generated once per machine: what terrain.json determines (heights, the roads'
// centre lines, the water level, the height range that places the collision heightfield) is kept
// in the user's cache folder, keyed by the file's bytes and the generator's version, and read
// back with a size and checksum check. A missing, damaged or stale file is generated afresh and
// written again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kit/terrain.h"

namespace th {

// Raise it with every change to Terrain::generate or to what it is given: caches made by an
// older generator then no longer match. terrain_cache_test.cpp records the game terrain's
// checksum beside this number, so a change that moves the terrain shows there.
inline constexpr std::uint32_t kTerrainGeneratorVersion = 1;

// 64-bit FNV-1a over the bytes: the cache key's input and the payload check.
std::uint64_t terrainChecksum(std::string_view bytes);

// $XDG_CACHE_HOME/trailhaul (else ~/.cache/trailhaul).
std::string terrainCacheFolder();

// The cache file for a terrain file with these bytes: terrain-<key>.bin in the folder.
std::string terrainCacheFile(const std::string& cacheFolder, std::string_view terrainFileBytes);

struct TerrainLoad {
    std::optional<Terrain> terrain;  // nullopt when the terrain file cannot be read or parsed
    bool fromCache = false;          // read from a valid cache file rather than generated
    std::string error;               // why there is no terrain
};

// The terrain of terrainFile: from its cache file in cacheFolder when that is whole and made
// from the same bytes by this generator, else generated and the cache file (re)written. A cache
// that cannot be written is a warning; the terrain is still returned.
TerrainLoad loadTerrainCached(const std::string& terrainFile, const std::string& cacheFolder);

}  // namespace th
