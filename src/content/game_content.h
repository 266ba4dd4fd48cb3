// The game's content as one installer: every scene of the build list and every behaviour type.
#pragma once

namespace th {
class Runtime;
}

namespace th::content {

// Registers the game's types and its scenes by build index on a new runtime (the game, the
// console and the tests call it at each start and restart).
void installGame(th::Runtime& runtime);

}  // namespace th::content
