// The ground's render data, made once from the shared terrain and its roads.
#pragma once

#include <memory>

#include "engine/render.h"

namespace th {
class Terrain;
}

namespace th::content::look {

// Surfaces per sample: road within a road's half width (plus its kerb) of a centre line and worn
// dirt a little further, sand just above the water line, rock on slopes steeper than about 37
// degrees, dirt on slopes steeper than about 26 degrees and in scattered patches, grass elsewhere.
std::shared_ptr<const HeightfieldData> groundData(const Terrain& terrain);

}  // namespace th::content::look
