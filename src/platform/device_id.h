// The device's unique identifier as the game reports it: stable per machine and per application,
// and never the raw machine id.
#pragma once

#include <string>

namespace th {

class PrefsStore;

// 32 lower-case hex digits. Derived from /etc/machine-id with this application's key (so other
// programs cannot correlate it); without a machine id, a random id stored once in the store.
std::string deviceUniqueIdentifier(PrefsStore& prefs);
// The id derived from the machine id in the file at path (/etc/machine-id), or empty when the file
// holds no machine id. Public for tests.
std::string machineAppSpecificId(const std::string& machineIdPath);
// The fallback alone: the id stored in the store, made (random) and stored on first use.
std::string storedDeviceIdentifier(PrefsStore& prefs);

}  // namespace th
