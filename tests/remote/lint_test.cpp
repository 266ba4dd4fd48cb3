// The operator linter as operators run it: per-entry verdicts, the stop the game would make,
// and the exit status, on the same cases the game's own tests use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/game_fixture.h"
#include "support/program_run.h"

namespace th::test {
namespace {

struct LintCase {
    const char* name;
    // The name counts: without a --kind argument, common.json is linted as the common document,
    // while the same shape of content in game.json is taken as a game document.
    const char* file;
    std::string content;
    std::vector<std::string> args;  // before the file
    // 0 when every entry is read without a remark, 1 when there are only warnings such as an
    // unknown key, 2 when the document stops or the file cannot be linted.
    int status;
    std::vector<std::string> lines;  // each must appear in the output
};

class Lint : public ::testing::TestWithParam<LintCase> {};

// Both paths go into one run, and each must get its own line: the refusal of the first does not
// end the run. /dev/zero never comes to an end, so it has to be turned down by its type, before
// any attempt to read it all.
TEST(LintFiles, AFolderOrADeviceIsNoFileToLint) {
    TempDir dir;
    // The folder's name ends in .json, so it can only be refused for what it is, not for its name.
    std::filesystem::create_directories(dir.file("folder.json"));
    const ProgramRun run = runProgram(TRAILHAUL_LINT_BIN, dir, {dir.file("folder.json"), "/dev/zero"});
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find(dir.file("folder.json") + ": is a folder, not a file"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("/dev/zero: is not a regular file"), std::string::npos) << run.output;
}

TEST_P(Lint, SaysWhatTheGameWouldDo) {
    TempDir dir;
    // The unnamed stream closes at the end of this statement, so the whole content is on disk
    // before the linter starts.
    std::ofstream(dir.file(GetParam().file)) << GetParam().content;
    // A copy, because the case itself is constant and the path has to follow the options.
    std::vector<std::string> args = GetParam().args;
    args.push_back(dir.file(GetParam().file));
    const ProgramRun run = runProgram(TRAILHAUL_LINT_BIN, dir, args);
    EXPECT_EQ(run.status, GetParam().status) << run.output;
    for (const std::string& line : GetParam().lines)
        EXPECT_NE(run.output.find(line), std::string::npos) << "missing: " << line << "\n" << run.output;
}

// One entry may set several fields: "yes_3" for NeedRate gives NeedRate "yes" and RateAtNum 3, and
// AddtoAddDelay gives two fields the value 45. An unknown key gets the nearest known one as a
// hint, whether it differs in case (NeedMenuAd) or by a letter (showadds). In title data a stop is
// reported by key, and the last case shows that the verdict on another key, showads, is still
// printed beside it. Entries of a list are numbered from 1, so the fault in the second one reads
// "entry 2".
INSTANTIATE_TEST_SUITE_P(
    Cases, Lint,
    ::testing::Values(
        LintCase{"CleanGameDocument", "game.json",
                 R"({"d":[{"mkey":"AddDelay_lc","mvalues":30},{"mkey":"AddtoAddDelay","mvalues":"45"}]})", {}, 0,
                 {"entry 1 \"AddDelay_lc\": sets AdData.AddDelay = 30",
                  "sets AdData.mee.Addtoadddelay = 45, AdData.mee.Readadtoaddelay = 45", "2 entries, all read"}},
        LintCase{"CaseSlipIsAWarningWithTheNearestKey", "game.json",
                 R"([[{"mkey":"NeedMenuAd","mvalues":"yes"},{"mkey":"showadds","mvalues":"yes"}]])", {}, 1,
                 {"\"NeedMenuAd\": unknown key, ignored (did you mean \"needMenuAd\"?)",
                  "\"showadds\": unknown key, ignored (did you mean \"showads\"?)"}},
        LintCase{"FractionForAnIntegerStops", "game.json",
                 R"({"d":[{"mkey":"isinSale","mvalues":"yes"},{"mkey":"Ratenum","mvalues":3.5},{"mkey":"showads","mvalues":"yes"}]})",
                 {}, 2, {"STOP at entry 2: \"3.5\" is not an integer for \"Ratenum\""}},
        LintCase{"HtmlIsNoDocument", "game.json", "<html>404</html>", {}, 2, {"STOP at the root: the body is not JSON"}},
        LintCase{"CommonDocumentIgnoresGameKeys", "common.json",
                 R"([[{"mkey":"addtitle","mvalues":"T"},{"mkey":"isinSale","mvalues":"yes"}]])", {}, 1,
                 {"sets AdData.addtitle = \"T\"", "\"isinSale\": a game document key, ignored in the common document"}},
        LintCase{"TitleDataDetected", "td.json", R"({"NeedRate":"yes_3","GiftGamePackage":"com.x"})", {}, 1,
                 {"title data", "sets AdData.NeedRate = \"yes\", AdData.RateAtNum = 3",
                  "\"GiftGamePackage\": unknown key, ignored"}},
        LintCase{"DeeplyNestedTitleValueIsNoTitleData", "td.json",
                 "{\"a\":\"b\",\"x\":" + std::string(200000, '[') + std::string(200000, ']') + "}",
                 {"--kind", "title"}, 2, {"STOP: nested deeper than 64 levels"}},
        LintCase{"TitleValueNotAStringStops", "td.json", R"({"a":"b","x":[1]})", {"--kind", "title"}, 2,
                 {"STOP: title data value of x is not a string"}},
        // A flat object of strings names no title-data key: a game document whose list is wrong.
        LintCase{"FlatObjectWithoutTitleKeysIsAGameDocument", "data.json", R"({"gamedata":"not a list"})", {}, 2,
                 {"game data document", "STOP at the root: the entry list is neither an array nor an object"}},
        // Values and reasons reach the operator's terminal escaped.
        LintCase{"ControlSequencesAreEscaped", "game.json",
                 R"({"d":[{"mkey":"infomsg","mvalues":"a\u001b[2J\u001b]0;t\u0007"},{"mkey":"Ratenum","mvalues":"\u001b[31m"}]})",
                 {}, 2,
                 {R"(sets AdData.infomsg = "a\e[2J\e]0;t\x07")", R"(STOP at entry 2: "\e[31m" is not an integer)"}},
        LintCase{"TitleDataStop", "x.json", R"({"NeedRate":"no","showads":"yes"})", {"--kind", "title"}, 2,
                 {"STOP at \"NeedRate\"", "\"showads\" = \"yes\": sets AdData.showads"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace th::test
