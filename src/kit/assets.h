// Where the kit finds its data files (terrain, trucks, colours).
#pragma once

#include <string>

namespace th::kit {

// The folder that holds terrain.json, trucks.json and colors.json. Content (or a test) sets it
// once at start-up; until then the TRAILHAUL_ASSETS_DIR environment variable is used, else "assets".
void setAssetsDir(std::string dir);
const std::string& assetsDir();
std::string assetPath(const std::string& file);

}  // namespace th::kit
