// trailhaul-lint: tells an operator what the game will do with a remote data document or a
// title-data map, entry by entry, and where the game would stop applying it. It runs the game's
// own parsing and mapping, so its verdict is the game's.
#include <algorithm>
#include <iostream>
#include <vector>

#include "engine/outside_input.h"
#include "lint/lint_report.h"

namespace {

// Takes in the whole command line before opening a file, then lints the files in the order given
// and prints for each its report, or the reason it could not be read. A file's text goes from
// readLintFile through detectKind, unless a kind was forced, to lint, which returns the report
// text with a status. The exit status is the worst one met, so one bad file does not keep the rest
// from being reported.
const char* kUsage =
    "usage: trailhaul-lint [--kind game|common|title] FILE...\n"
    "Prints, for each entry of a game data document, a common document or a title-data map, what\n"
    "the game will do with it: the field it sets and the value, ignored, or an unknown key with\n"
    "the nearest known key; and the entry at which the game would stop applying the file, and why.\n"
    "The kind is detected unless given: a flat JSON object of strings with at least one title-data\n"
    "key (or {\"data\": {...}}) is title data; otherwise a file whose name contains \"common\" is a\n"
    "common document, any other a game data document. Only regular files of at most 1 MiB (the\n"
    "game's bound for a download) are read.\n"
    "Exit status: 0 clean, 1 warnings only, 2 when the game would stop (or a file cannot be read),\n"
    "3 bad usage.\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace th::lint;
    std::optional<Kind> forced;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--kind") {
            // The bounds test comes first, so argv[++i] is read only when a value follows; a
            // missing value and an unknown name both end here. The last --kind wins and also
            // covers files named before it.
            if (i + 1 >= argc || !(forced = kindNamed(argv[++i]))) {
                std::cerr << "trailhaul-lint: --kind takes game, common or title\n" << kUsage;
                return 3;
            }
            continue;
        }
        files.push_back(arg);
    }
    if (files.empty()) {
        std::cerr << kUsage;
        return 3;
    }
    int status = 0;
    for (const std::string& file : files) {
        const std::string shownName = th::outside::escapeForLog(file);
        std::string text;
        if (std::string why = readLintFile(file, text); !why.empty()) {
            std::cout << shownName << ": " << why << "\n";
            status = 2;
            continue;
        }
        const Report report = lint(text, forced ? *forced : detectKind(file, text));
        std::cout << shownName << ": " << report.text;
        // Statuses rank by number: files giving 1, 2 and 0 end with 2.
        status = std::max(status, report.status);
    }
    return status;
}
