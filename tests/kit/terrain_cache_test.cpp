// The terrain kept in the cache folder: made on first use, read back exactly, and made again
// when the file is missing, damaged, or belongs to another terrain file or generator.
#include "kit/terrain_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "support/file_text.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

// Loads the game terrain through the cache and compares the result, byte for byte, with a terrain
// generated without it. The fromCache flag tells which way a load went, so the tests usually load
// twice: once to make or repair the cache file, and once to see that it is then used. Each test
// works in its own temporary folder, which keeps one test's cache from serving another. The last
// tests tie the generator version to a checksum of the encoded terrain and feed altered bytes
// straight to the decoder.
const std::string kGameTerrainFile = TRAILHAUL_SOURCE_DIR "/assets/terrain.json";

// Goes through Terrain::load, not the cache, to give an independent reference. A failed load is
// recorded with EXPECT and gives an empty string, since ASSERT cannot be used in a function that
// returns a value.
std::string generatedBytes(const std::string& terrainFile) {
    std::string error;
    const auto terrain = Terrain::load(terrainFile, &error);
    EXPECT_TRUE(terrain) << error;
    return terrain ? terrain->encode() : std::string();
}

// Binary mode keeps the bytes from being translated as line ends. The temporary stream closes at
// the end of the statement, so the file is complete before the next load reads it.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(TerrainCacheTest, FirstUseGeneratesAndKeepsItLaterUsesReadItBackExactly) {
    TempDir cache;
    const TerrainLoad first = loadTerrainCached(kGameTerrainFile, cache.path().string());
    ASSERT_TRUE(first.terrain) << first.error;
    EXPECT_FALSE(first.fromCache);
    // The name is worked out from the folder and the terrain file's text, not from that file's
    // path.
    const std::string file = terrainCacheFile(cache.path().string(), readFile(kGameTerrainFile));
    EXPECT_TRUE(std::filesystem::exists(file));

    const TerrainLoad second = loadTerrainCached(kGameTerrainFile, cache.path().string());
    ASSERT_TRUE(second.terrain);
    EXPECT_TRUE(second.fromCache);
    const std::string generated = generatedBytes(kGameTerrainFile);
    EXPECT_EQ(second.terrain->encode(), generated);
    EXPECT_EQ(first.terrain->encode(), generated);
    EXPECT_EQ(second.terrain->road("ring")->centreLine.size(), first.terrain->road("ring")->centreLine.size());
}

TEST(TerrainCacheTest, DamagedCacheFilesAreMadeAgain) {
    const std::string generated = generatedBytes(kGameTerrainFile);
    struct Damage {
        const char* name;
        std::function<void(std::string&)> apply;
    };
    // A 40-byte header comes before the encoded terrain, so byte 8 belongs to the header and a
    // file cut to 40 bytes holds no terrain at all. XOR with a nonzero mask changes a byte
    // whatever it held before.
    const Damage damages[] = {
        {"one height's byte flipped", [](std::string& b) { b[b.size() / 2] ^= 0x10; }},
        {"the last road point's byte flipped", [](std::string& b) { b[b.size() - 2] ^= 0x01; }},
        {"cut short", [](std::string& b) { b.resize(b.size() - 100); }},
        {"one byte too many", [](std::string& b) { b.push_back('x'); }},
        {"only the header", [](std::string& b) { b.resize(40); }},
        {"empty", [](std::string& b) { b.clear(); }},
        {"not a cache file", [](std::string& b) { b.assign(300000, 'z'); }},
        {"another format", [](std::string& b) { b[8] = 9; }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // A new folder for each damage, so every case starts from a freshly made cache file.
        TempDir cache;
        ASSERT_TRUE(loadTerrainCached(kGameTerrainFile, cache.path().string()).terrain);
        const std::string file = terrainCacheFile(cache.path().string(), readFile(kGameTerrainFile));
        std::string bytes = readFile(file);
        ASSERT_FALSE(bytes.empty());
        damage.apply(bytes);
        writeFile(file, bytes);

        const TerrainLoad again = loadTerrainCached(kGameTerrainFile, cache.path().string());
        ASSERT_TRUE(again.terrain);
        EXPECT_FALSE(again.fromCache);
        EXPECT_EQ(again.terrain->encode(), generated);
        // The load before this one must also have replaced the damaged file, or this one could not
        // come from the cache.
        const TerrainLoad repaired = loadTerrainCached(kGameTerrainFile, cache.path().string());
        EXPECT_TRUE(repaired.fromCache);
    }
}

TEST(TerrainCacheTest, AnEditedTerrainFileIsNotServedTheOldTerrain) {
    TempDir dir;
    const std::filesystem::path terrainFile = dir.path() / "terrain.json";
    std::string text = readFile(kGameTerrainFile);
    writeFile(terrainFile, text);
    // The test does not create this subfolder; the first load has to, and the copy further down
    // relies on it.
    const std::string cacheFolder = (dir.path() / "cache").string();
    ASSERT_TRUE(loadTerrainCached(terrainFile.string(), cacheFolder).terrain);
    // Taken while text still holds the old seed, because the name follows from the text.
    const std::string oldCache = terrainCacheFile(cacheFolder, text);

    // Another seed: other hills. Its cache file has another name; the old file copied over that
    // name (a stale file) is refused by the key in its header.
    const auto seed = text.find("\"seed\": 7331");
    ASSERT_NE(seed, std::string::npos);
    // 12 is the length of the old entry: six characters for the quoted word, two for the colon and
    // space, four for 7331.
    text.replace(seed, 12, "\"seed\": 77");
    writeFile(terrainFile, text);
    // copy_file throws if the target exists, so this step also requires the edited text to give a
    // new name.
    std::filesystem::copy_file(oldCache, terrainCacheFile(cacheFolder, text));

    const TerrainLoad edited = loadTerrainCached(terrainFile.string(), cacheFolder);
    ASSERT_TRUE(edited.terrain) << edited.error;
    EXPECT_FALSE(edited.fromCache);
    EXPECT_EQ(edited.terrain->encode(), generatedBytes(terrainFile.string()));
    // The header is skipped so that terrain bytes are compared with terrain bytes.
    EXPECT_NE(edited.terrain->encode(), readFile(oldCache).substr(40));
    EXPECT_TRUE(loadTerrainCached(terrainFile.string(), cacheFolder).fromCache);
}

// A change to the generator moves the game terrain's bytes; the version must move with it, or
// machines keep serving their old caches. Record the new pair here when it does.
TEST(TerrainCacheTest, TheGeneratorVersionNamesTheseTerrainBytes) {
    EXPECT_EQ(kTerrainGeneratorVersion, 1u);
    EXPECT_EQ(terrainChecksum(generatedBytes(kGameTerrainFile)), 0x00ae924181c303c7ull);
}

TEST(TerrainCacheTest, DecodeRefusesBytesThatAreNoTerrain) {
    const std::string generated = generatedBytes(kGameTerrainFile);
    // The unaltered bytes must decode, so the refusals below come from the alterations.
    EXPECT_TRUE(Terrain::decode(generated));
    EXPECT_FALSE(Terrain::decode(""));
    EXPECT_FALSE(Terrain::decode(generated.substr(0, generated.size() - 1)));
    std::string hugeSamples = generated;
    // The length stays right here, so the refusal has to come from the content, unlike the
    // shortened bytes above.
    hugeSamples[3] = 0x7f;
    EXPECT_FALSE(Terrain::decode(hugeSamples));
}

}  // namespace
}  // namespace th::test
