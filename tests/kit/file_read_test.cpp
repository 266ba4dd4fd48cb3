// Reading whole files under a size bound: the bytes as they are at every size, around the
// one-read and doubling steps, and the bound kept for files that are too large or endless.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/atomic_file.h"
#include "engine/outside_input.h"
#include "kit/json_fields.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    // 131 is odd, so the bytes run through all 256 values before repeating, and i / 4096 shifts
    // the pattern by one in each block: byte 0 is 0 and byte 4096 is 1. A block that is lost,
    // doubled or out of place therefore shows up in the comparison.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = char((i * 131 + i / 4096) & 0xff);
    return bytes;
}

void writeBytes(const std::string& path, const std::string& bytes) {
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before a test reads it back.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(FileReadTest, WholeFilesReadBackByteForByteAtEverySize) {
    TempDir dir;
    const std::string path = dir.file("data.bin");
    // One byte either side of 64 KiB, then a size past four times that (262144), so that a growing
    // buffer has to grow more than once.
    for (const std::size_t size : {0ul, 1ul, 65535ul, 65536ul, 65537ul, 275610ul}) {
        const std::string bytes = patterned(size);
        writeBytes(path, bytes);
        std::string error, why;
        const auto text = kit::readTextFile(path, &error);
        ASSERT_TRUE(text) << size << ": " << error;
        EXPECT_TRUE(*text == bytes) << size << " bytes as an asset";
        // The bound equals the file's size, which must still be accepted. At size 0 the result has
        // to be present and empty, not missing.
        const auto small = readSmallFile(path, size, &why);
        ASSERT_TRUE(small) << size << ": " << why;
        EXPECT_TRUE(*small == bytes) << size << " bytes under a bound of their size";
    }
}

TEST(FileReadTest, FilesPastTheBoundAndEndlessOnesAreRefused) {
    TempDir dir;
    const std::string atBound = dir.file("at-bound.json"), overBound = dir.file("over-bound.json");
    writeBytes(atBound, std::string(outside::kMaxAssetFileBytes, ' '));
    writeBytes(overBound, std::string(outside::kMaxAssetFileBytes + 1, ' '));
    std::string error;
    const auto whole = kit::readTextFile(atBound, &error);
    ASSERT_TRUE(whole) << error;
    EXPECT_EQ(whole->size(), outside::kMaxAssetFileBytes);
    struct Case { std::string path; const char* reason; };
    const Case cases[] = {
        {overBound, "is larger than"},
        {"/dev/zero", "is larger than"},  // no length to size it by, and no end
        {dir.path().string(), "is a folder"},
        {dir.file("missing.json"), "cannot read"},
    };
    for (const Case& c : cases) {
        // The first two cases expect the same words, so a message left from the one before could
        // pass for the next one's.
        error.clear();
        EXPECT_FALSE(kit::readTextFile(c.path, &error)) << c.path;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.path << ": " << error;
    }

    const std::string ghost = dir.file("run.ghost");
    writeBytes(ghost, patterned(1000));
    std::string why;
    EXPECT_TRUE(readSmallFile(ghost, 1000, &why)) << why;
    // One byte under the file's size is already refused, and the message has to name the bound
    // given by the caller.
    EXPECT_FALSE(readSmallFile(ghost, 999, &why));
    EXPECT_NE(why.find("larger than 999 bytes"), std::string::npos) << why;
}

}  // namespace
}  // namespace th::test
