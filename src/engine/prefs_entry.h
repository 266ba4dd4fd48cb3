// One preferences value with its key: the unit the store hands to its writer and to callers.
#pragma once

#include <string>

namespace th {

// The numbers are stored in the file's kind column; never renumber them.
enum class PrefsKind { Int = 0, Float = 1, String = 2 };

struct PrefsEntry {
    std::string key;
    PrefsKind kind = PrefsKind::Int;
    int i = 0;
    float f = 0.f;
    std::string s;
};

}  // namespace th
