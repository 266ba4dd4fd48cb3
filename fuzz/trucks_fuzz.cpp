// Fuzz target: assets/trucks.json, the truck catalogue.
#include "asset_fuzz.h"
#include "kit/truck_catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    th::parseTruckCatalog(th::fuzz::asText(data, size), &error);
    return 0;
}
