// Device id from the machine id, keyed per application, with a stored random fallback.
#include "platform/device_id.h"

#include <systemd/sd-id128.h>

#include <random>

#include "engine/log.h"
#include "engine/prefs_store.h"

namespace th {

namespace {

// This application's key for the machine-id derivation; fixed for ever, or every device id changes.
constexpr sd_id128_t kAppKey = SD_ID128_MAKE(5d, 1e, 7a, 3c, 92, 4b, 4f, 08, b6, 21, 0e, c4, 77, 9a, 13, f5);
constexpr const char* kStoredIdKey = "trailhaul.deviceId";

std::string hex(const sd_id128_t& id) {
    char text[SD_ID128_STRING_MAX];
    return sd_id128_to_string(id, text);
}

}  // namespace

std::string deviceUniqueIdentifier(PrefsStore& prefs) {
    sd_id128_t id;
    if (sd_id128_get_machine_app_specific(kAppKey, &id) == 0) return hex(id);
    return storedDeviceIdentifier(prefs);
}

std::string storedDeviceIdentifier(PrefsStore& prefs) {
    sd_id128_t id;
    const std::string stored = prefs.getString(kStoredIdKey);
    if (stored.size() == 32) return stored;
    std::random_device entropy;
    for (auto& byte : id.bytes) byte = static_cast<std::uint8_t>(entropy());
    // Marked as a random (version 4) id, as sd_id128_randomize does.
    id.bytes[6] = (id.bytes[6] & 0x0F) | 0x40;
    id.bytes[8] = (id.bytes[8] & 0x3F) | 0x80;
    const std::string made = hex(id);
    prefs.setString(kStoredIdKey, made);
    Log::info("Device id: no machine id, a random id is stored for this installation");
    return made;
}

}  // namespace th
