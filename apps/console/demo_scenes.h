// A small built-in scene set for the console (`--scene-set test`): a splash at build index 0
// that loads "Demo" after a second, and the "Demo" scene with a button, texts, a toggle, a
// slider and the DemoBoard behaviour. It lets the console be tried without the game's content.
#pragma once

namespace th {
class Runtime;
}

namespace th::console {

void installDemoScenes(Runtime& runtime);

}  // namespace th::console
