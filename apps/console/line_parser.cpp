// Console line splitting.
#include "console/line_parser.h"

namespace th::console {

namespace {

// The carriage return counts as blank so that scripts with CRLF line ends leave no stray character
// on the last word.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

ParsedLine parseLine(std::string_view line) {
    ParsedLine out;
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && isBlank(line[at])) ++at;
        // A # starts a comment only where a word could begin: `a #b` gives one word, a, while
        // `a#b` stays whole.
        if (at == line.size() || line[at] == '#') return out;
        std::string word;
        if (line[at] == '"') {
            ++at;
            bool closed = false;
            while (at < line.size()) {
                const char c = line[at++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && at < line.size() && (line[at] == '"' || line[at] == '\\')) {
                    word += line[at++];
                    continue;
                }
                word += c;
            }
            if (!closed) return {{}, "unterminated quote"};
            if (at < line.size() && !isBlank(line[at])) return {{}, "text right after a closing quote"};
        } else {
            while (at < line.size() && !isBlank(line[at])) word += line[at++];
        }
        // An empty pair of quotes reaches this too, giving an empty word that still counts as an
        // argument.
        out.words.push_back(std::move(word));
    }
}

// Joins with single spaces, so the original spacing and quotes are lost; a from past the end gives
// an empty string.
std::string joinWords(std::span<const std::string> words, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < words.size(); ++i) {
        if (i > from) out += ' ';
        out += words[i];
    }
    return out;
}

}  // namespace th::console
