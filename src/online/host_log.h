// Where the module's Log lines go: the loading program's log.
#pragma once

#include <string_view>

#include "engine/log.h"

namespace th::online {

void useHostLog(void (*write)(LogLevel, std::string_view));

}  // namespace th::online
