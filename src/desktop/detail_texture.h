// Tiling noise made at start-up for the ground's detail, the water's ripples and the clouds, so
// the picture needs no image files.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace th::desktop {

// The texels of a size x size RGBA texture that tiles in both directions: r is fine grain (grass
// and soil), g coarser cracks and pebbles (rock, dirt), b wide soft patches, each spanning about
// 0..255 around a middle of 128; a the clouds' cover, 0 for clear sky to 255 for a solid cloud,
// already cut as the sky shows it, so a sky pixel only reads it. Deterministic.
std::vector<std::uint8_t> detailTexels(int size);

// Uploads detailTexels as a repeating, mipmapped texture; 0 when GL fails.
GLuint makeDetailTexture(int size);

}  // namespace th::desktop
