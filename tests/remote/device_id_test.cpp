// The device id derived from the machine id without libsystemd: the same id libsystemd derives
// (ids stored by earlier builds stay valid), and no id from a file that holds no machine id.
#include <gtest/gtest.h>

#include <systemd/sd-id128.h>

#include <cctype>
#include <fstream>

#include "platform/device_id.h"
#include "platform/sha256.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

std::string hex(const Sha256Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : digest) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

TEST(DeviceId, HmacSha256MatchesTheStandardVectors) {
    // FIPS 180-2 and RFC 4231 (test cases 2 and 6: a short key, and a key longer than a block).
    EXPECT_EQ(hex(sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hex(sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(hex(hmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(hex(hmacSha256(std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First")),
              "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

TEST(DeviceId, TheMachinesIdIsTheOneLibsystemdDerives) {
    const sd_id128_t appKey = SD_ID128_MAKE(5d, 1e, 7a, 3c, 92, 4b, 4f, 08, b6, 21, 0e, c4, 77, 9a, 13, f5);
    sd_id128_t expected;
    if (sd_id128_get_machine_app_specific(appKey, &expected) != 0) GTEST_SKIP() << "this machine has no machine id";
    char text[SD_ID128_STRING_MAX];
    EXPECT_EQ(machineAppSpecificId("/etc/machine-id"), sd_id128_to_string(expected, text));

    // The same file with and without its line feed, in capitals: one id.
    std::ifstream in("/etc/machine-id");
    std::string id;
    std::getline(in, id);
    TempDir dir;
    std::ofstream(dir.file("plain")) << id;
    for (char& c : id) c = char(std::toupper(static_cast<unsigned char>(c)));
    std::ofstream(dir.file("upper")) << id << "\n";
    EXPECT_EQ(machineAppSpecificId(dir.file("plain")), text);
    EXPECT_EQ(machineAppSpecificId(dir.file("upper")), text);
}

TEST(DeviceId, AFileWithoutAMachineIdGivesNone) {
    TempDir dir;
    for (const char* content : {"", "uninitialized\n", "0123456789abcdef0123456789abcdeg\n",
                                "00000000000000000000000000000000\n", "0123456789abcdef0123456789abcdef0\n",
                                "0123456789abcdef0123456789abcdef\n\n", "01234567-89ab-cdef-0123-456789abcdef\n"}) {
        std::ofstream(dir.file("machine-id"), std::ios::trunc) << content;
        EXPECT_EQ(machineAppSpecificId(dir.file("machine-id")), "") << content;
    }
    EXPECT_EQ(machineAppSpecificId(dir.file("absent")), "");
}

}  // namespace
}  // namespace th::test
