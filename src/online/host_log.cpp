// The module's log lines go to the program's log (its capture, its file, standard error): the
// engine's Log is the program's, and this definition hands each line over to it.
#include "engine/log.h"
#include "online/host_log.h"

namespace th {

namespace {
void (*hostWrite)(LogLevel, std::string_view) = nullptr;
}

namespace online {
void useHostLog(void (*write)(LogLevel, std::string_view)) { hostWrite = write; }
}  // namespace online

void Log::write(LogLevel level, std::string_view text) {
    if (hostWrite) hostWrite(level, text);
}

}  // namespace th
