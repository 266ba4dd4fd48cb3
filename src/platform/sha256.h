// SHA-256 and HMAC-SHA256 (FIPS 180-4, RFC 2104), for deriving the device id from the machine id
// without linking a library for it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace th {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::string_view data);
Sha256Digest hmacSha256(std::string_view key, std::string_view message);

}  // namespace th
