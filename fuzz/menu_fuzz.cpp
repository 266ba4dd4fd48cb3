// Fuzz target: assets/menu.json, the menu's prices, limits and texts.
#include "asset_fuzz.h"
#include "content/menu/menu_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    th::content::parseMenuData(th::fuzz::asText(data, size), &error);
    return 0;
}
