// trailhaul-console: the game headless, driven by one command per line.
#include "console/console_app.h"

int main(int argc, char** argv) { return th::console::consoleMain(argc, argv); }
