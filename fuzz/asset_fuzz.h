// Shared by the asset-file fuzz targets: the bytes of one input as the text of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace th::fuzz {

inline std::string asText(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace th::fuzz
