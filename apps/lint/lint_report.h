// The operator linter's report for one file, built from the game's own document walk and key
// tables.
#pragma once

#include <optional>
#include <string>

namespace th::lint {

enum class Kind { Game, Common, Title };

std::optional<Kind> kindNamed(const std::string& name);
// Title data when the text is a flat object of strings with at least one title-data key (or a
// title-data answer); otherwise a common document when the file name says "common", else a game
// data document. {"gamedata":"not a list"} is a game document whose entry list is wrong.
Kind detectKind(const std::string& fileName, const std::string& text);

struct Report {
    std::string text;  // lines, each ending in a line break
    int status = 0;    // 0 clean, 1 warnings, 2 the game would stop
};

// Every value and reason in the text is escaped (outside::escapeForLog): a file cannot send the
// operator's terminal a control sequence or forge a line.
Report lint(const std::string& text, Kind kind);

// Reads FILE whole: a regular file of at most a remote document's size (outside::kMaxDocumentBytes).
// Returns why not ("is a folder, not a file", ...), or empty.
std::string readLintFile(const std::string& path, std::string& text);

}  // namespace th::lint
