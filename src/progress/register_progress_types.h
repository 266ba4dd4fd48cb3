// Registers the progress and menu behaviour types, so their names and statics exist up front.
#pragma once

namespace th {

void registerProgressTypes();

}  // namespace th
