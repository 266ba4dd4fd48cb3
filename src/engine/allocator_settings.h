// The heap settings of the game's programs, set once at the start of main.
#pragma once

namespace th {

// The C library's heap keeps what the game frees for the game to take again: a program that
// starts, loads a scene and plays it frees and reallocates the same few megabytes many times, and
// each page handed back to the system and taken again is a fresh page fault (the headless level-1
// process: about 130 of them, a tenth of those it takes). Large buffers (file contents, a ghost's
// frames) come from the heap too instead of mappings of their own that are made and dropped. Does
// nothing with another C library.
void keepFreedMemoryForReuse();

}  // namespace th
