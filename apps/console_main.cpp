// trailhaul-console: the game headless, driven by one command per line.
#include "console/console_app.h"
#include "engine/allocator_settings.h"

int main(int argc, char** argv) {
    th::keepFreedMemoryForReuse();
    return th::console::consoleMain(argc, argv);
}
