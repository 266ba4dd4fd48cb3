// Device id from the machine id, keyed per application, with a stored random fallback.
//
// The derivation is systemd's sd_id128_get_machine_app_specific, done here so that no start loads
// libsystemd for it: HMAC-SHA256 keyed with the 16 bytes of /etc/machine-id over the application's
// 16-byte key, the first 16 bytes of it marked as a random (version 4) UUID. Ids already stored
// by earlier builds, which called libsystemd, stay what they were (a test compares the two).
#include "platform/device_id.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <optional>
#include <random>

#include "engine/log.h"
#include "engine/prefs_store.h"
#include "platform/sha256.h"

namespace th {

namespace {

using Id128 = std::array<std::uint8_t, 16>;

// This application's key for the machine-id derivation; fixed for ever, or every device id changes.
constexpr Id128 kAppKey = {0x5d, 0x1e, 0x7a, 0x3c, 0x92, 0x4b, 0x4f, 0x08,
                           0xb6, 0x21, 0x0e, 0xc4, 0x77, 0x9a, 0x13, 0xf5};
constexpr const char* kStoredIdKey = "trailhaul.deviceId";

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string hex(const Id128& id) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : id) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

// Marked as a random (version 4) id, as systemd marks its derived and random ids.
Id128 markedRandom(Id128 id) {
    id[6] = (id[6] & 0x0F) | 0x40;
    id[8] = (id[8] & 0x3F) | 0x80;
    return id;
}

// As systemd reads it: 32 hex digits, with or without a final line feed, and not all zeros; an
// empty, missing, "uninitialized" or garbled file is no machine id.
std::optional<Id128> machineId(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    char text[34];
    in.read(text, sizeof text);
    std::size_t size = std::size_t(in.gcount());
    if (size == 33 && text[32] == '\n') size = 32;
    if (size != 32) return std::nullopt;
    Id128 id{};
    bool zero = true;
    for (std::size_t i = 0; i < 16; ++i) {
        const int high = hexValue(text[2 * i]), low = hexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        id[i] = std::uint8_t(high << 4 | low);
        zero = zero && id[i] == 0;
    }
    if (zero) return std::nullopt;
    return id;
}

}  // namespace

std::string machineAppSpecificId(const std::string& machineIdPath) {
    const std::optional<Id128> machine = machineId(machineIdPath);
    if (!machine) return {};
    const Sha256Digest mac =
        hmacSha256(std::string_view(reinterpret_cast<const char*>(machine->data()), machine->size()),
                   std::string_view(reinterpret_cast<const char*>(kAppKey.data()), kAppKey.size()));
    Id128 id;
    for (std::size_t i = 0; i < id.size(); ++i) id[i] = mac[i];
    return hex(markedRandom(id));
}

std::string deviceUniqueIdentifier(PrefsStore& prefs) {
    if (std::string derived = machineAppSpecificId("/etc/machine-id"); !derived.empty()) return derived;
    return storedDeviceIdentifier(prefs);
}

std::string storedDeviceIdentifier(PrefsStore& prefs) {
    const std::string stored = prefs.getString(kStoredIdKey);
    if (stored.size() == 32) return stored;
    std::random_device entropy;
    Id128 id;
    for (auto& byte : id) byte = static_cast<std::uint8_t>(entropy());
    const std::string made = hex(markedRandom(id));
    prefs.setString(kStoredIdKey, made);
    Log::info("Device id: no machine id, a random id is stored for this installation");
    return made;
}

}  // namespace th
