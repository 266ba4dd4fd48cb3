// Pictures: a decoded texture in memory and a sprite that shows a rectangle of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace th {

struct Texture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

struct SpriteDef {
    std::string name;  // what an image's sprite name reads while it shows this sprite
    std::shared_ptr<const Texture> texture;
    float x = 0, y = 0, width = 0, height = 0;  // the rectangle of the texture, in pixels
    float pivotX = 0, pivotY = 0;               // 0..1 of the rectangle; (0, 0) is the bottom-left
};
using Sprite = std::shared_ptr<const SpriteDef>;

// A sprite over the whole texture with the given pivot.
Sprite makeSprite(std::string name, std::shared_ptr<const Texture> texture, float pivotX, float pivotY);

// What a failed or undecodable picture download yields: an 8x8 magenta and black checkerboard,
// so a missing picture is visible on screen rather than an empty panel.
std::shared_ptr<const Texture> placeholderTexture();

}  // namespace th
