// Fuzz target: assets/truck_shapes.json, the trucks' part lists.
#include "asset_fuzz.h"
#include "content/look/truck_shapes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    th::content::look::parseTruckShapes(th::fuzz::asText(data, size), &error);
    return 0;
}
