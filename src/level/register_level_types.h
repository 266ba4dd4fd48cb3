// Registers every level-play behaviour type, so their names and statics exist before any instance.
#pragma once

namespace th {

void registerLevelTypes();

}  // namespace th
