// Splitting console lines into words: quotes, escapes, comments and malformed lines.
#include "console/line_parser.h"

#include <gtest/gtest.h>

namespace th::console {
namespace {

// One row of the table: a console line and what parsing it must give. A row that leaves error
// empty expects success; a row with an error expects no words at all, so "press", read before the
// bad quote, must not be returned.
struct Case {
    const char* line;
    std::vector<std::string> words;
    const char* error = "";
};

TEST(LineParser, SplitsQuotesAndComments) {
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"# a comment", {}},
        {"   # indented comment", {}},
        {"frames 10", {"frames", "10"}},
        {"  frames\t10  \r", {"frames", "10"}},
        {"frames 10 # let it settle", {"frames", "10"}},
        {"call Probe#1 Ping", {"call", "Probe#1", "Ping"}},
        {"prefs set-string Name \"two words\"", {"prefs", "set-string", "Name", "two words"}},
        {"prefs set-string Name \"\"", {"prefs", "set-string", "Name", ""}},
        {R"(set T f "say \"hi\" \\ \n")", {"set", "T", "f", R"(say "hi" \ \n)"}},
        {"text \"UI/Two words\" # with a comment", {"text", "UI/Two words"}},
        {"prefs set-string k \"# not a comment\"", {"prefs", "set-string", "k", "# not a comment"}},
        {"a\"b c", {"a\"b", "c"}},
        {"press \"UI/Go", {}, "unterminated quote"},
        {"press \"UI\"/Go", {}, "text right after a closing quote"},
    };
    for (const Case& c : cases) {
        const ParsedLine parsed = parseLine(c.line);
        EXPECT_EQ(parsed.words, c.words) << c.line;
        EXPECT_EQ(parsed.error, c.error) << c.line;
    }
}

TEST(LineParser, JoinsTheRestOfTheWords) {
    const std::vector<std::string> words{"log", "count", "level", "complete"};
    EXPECT_EQ(joinWords(words, 2), "level complete");
    // A start index equal to the word count is allowed and joins nothing.
    EXPECT_EQ(joinWords(words, 4), "");
}

}  // namespace
}  // namespace th::console
