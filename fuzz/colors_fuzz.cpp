// Fuzz target: assets/colors.json, the paint colour table.
#include "asset_fuzz.h"
#include "kit/color_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    th::parseColorTable(th::fuzz::asText(data, size), &error);
    return 0;
}
