// The operator linter's report for one file, built from the game's own document walk and key
// tables.
#pragma once

#include <optional>
#include <string>

namespace th::lint {

enum class Kind { Game, Common, Title };

std::optional<Kind> kindNamed(const std::string& name);
// Title data when the text is a flat object of strings (or a title-data answer); otherwise a
// common document when the file name says "common", else a game data document.
Kind detectKind(const std::string& fileName, const std::string& text);

struct Report {
    std::string text;  // lines, each ending in a line break
    int status = 0;    // 0 clean, 1 warnings, 2 the game would stop
};

Report lint(const std::string& text, Kind kind);

}  // namespace th::lint
