// Splits one console line into words: blanks separate words, "double quotes" keep blanks in a
// word, and a word that starts with # begins a comment that runs to the end of the line.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace th::console {

struct ParsedLine {
    std::vector<std::string> words;  // empty for a blank or comment line
    std::string error;               // why the line could not be split; words is then empty
};

// Inside quotes, \" stands for a quote and \\ for a backslash; any other backslash is kept.
ParsedLine parseLine(std::string_view line);

// The words from `from` on, joined with single blanks: the form of a final text argument.
std::string joinWords(std::span<const std::string> words, std::size_t from = 0);

}  // namespace th::console
