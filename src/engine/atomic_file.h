// Replacing a small file so that a crash or a kill at any moment leaves either the old file or
// the new one, whole: write a temporary file beside it, flush it to the disk, rename it over.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace th {

// Writes `bytes` to `path` atomically (temporary file, fsync, rename, fsync of the folder),
// making the folder when it is missing. False with `why` set when any step fails; the old file,
// if any, is then untouched.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* why);

// The whole file when it is a regular file of at most `maxBytes`, else nothing with `why` set
// ("missing" for a file that does not exist). Never blocks on a FIFO or a device.
std::optional<std::string> readSmallFile(const std::string& path, std::size_t maxBytes, std::string* why);

}  // namespace th
