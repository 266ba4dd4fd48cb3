// The run-wide save-point flag, kept where both the menu and level play can reach it.
#pragma once

namespace th {

// When set, a level fail turns into a resume offer. Level play's `Pause` exposes this variable
// as its static `Playfromsavepoint` (a reference to it) and resets it with its statics; the
// menu's `MainUtility` clears it so that a run started from the menu never resumes.
struct SavePointRun {
    static inline bool Playfromsavepoint = false;
};

}  // namespace th
