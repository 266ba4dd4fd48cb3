// A repository console script run with --strict by the real console program, on a fresh store.
#pragma once

#include <string>

namespace th::test {

// Expects status 0, no error line, and one answer for every command line of the script (so the
// run reached its end).
void expectStrictScriptPasses(const std::string& consoleProgram, const std::string& script);

}  // namespace th::test
