// Operator settings: the layered files (later wins), bad files keep what came before, and the
// console shows the effective settings with the mail password hidden.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "platform/operator_settings.h"
#include "support/game_fixture.h"
#include "support/program_run.h"

namespace th::test {
namespace {

// An output stream does not create folders, so the parents are made first. The user's file needs
// this, because its trailhaul folder does not exist in a new temporary folder.
void write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// Points the user's config folder and $TRAILHAUL_SETTINGS at a temporary folder for one test.
class SettingsEnv : public ::testing::Test {
protected:
    // The variable is also cleared here, so a value set in the shell that runs the tests cannot
    // add a layer of settings.
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
        ::unsetenv("TRAILHAUL_SETTINGS");
    }
    // The environment belongs to the whole process, so what one test sets would otherwise be seen
    // by the tests that run after it.
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("TRAILHAUL_SETTINGS");
    }
    // Where the loader looks for the user's own file once XDG_CONFIG_HOME points at the temporary
    // folder.
    std::string userFile() const { return dir.file("trailhaul/settings.json"); }
    TempDir dir;
};

// The empty argument means that no file is given by the flag, and the new folder holds no user
// file, so only the built-in defaults are left.
TEST_F(SettingsEnv, DefaultsNameNoEndpoint) {
    const OperatorSettings s = loadOperatorSettings("");
    EXPECT_EQ(s.gameDataUrl, "");
    EXPECT_EQ(s.commonDataUrl, "");
    EXPECT_EQ(s.backendUrl, "");
    EXPECT_EQ(s.smtpHost, "");
    EXPECT_EQ(s.smtpPassword, "");
    EXPECT_DOUBLE_EQ(s.httpConnectTimeout, 10.0);
    EXPECT_DOUBLE_EQ(s.httpTimeout, 30.0);
    EXPECT_EQ(s.smtpPort, 587);
}

// A later file replaces only the keys it names. gameDataUrl and smtpPort come through from the
// user's file, backendTitleId goes from USR to ENV with the second file, and httpTimeout goes from
// the default 30 to 12.5 and then to 7 with the third.
TEST_F(SettingsEnv, LaterFilesWinInOrderUserEnvironmentFlag) {
    write(userFile(), R"({"gameDataUrl":"https://user.example/g","backendTitleId":"USR","smtpPort":2525})");
    write(dir.file("env.json"), R"({"backendTitleId":"ENV","httpTimeout":12.5})");
    write(dir.file("flag.json"), R"({"httpTimeout":7})");
    ::setenv("TRAILHAUL_SETTINGS", dir.file("env.json").c_str(), 1);
    std::vector<std::string> problems;
    const OperatorSettings s = loadOperatorSettings(dir.file("flag.json"), &problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(s.gameDataUrl, "https://user.example/g");
    EXPECT_EQ(s.backendTitleId, "ENV");
    EXPECT_EQ(s.smtpPort, 2525);
    EXPECT_DOUBLE_EQ(s.httpTimeout, 7.0);
}

struct BadFileCase {
    const char* name;
    // Null when the test is not to write a text from the table: the file is then either missing or
    // built in the test body.
    const char* text;
    const char* problem;  // part of the error line
    bool keepsFirst;      // whether gameDataUrl (given before the fault) stays applied
};

// The parameter comes in through WithParamInterface because SettingsEnv already is a gtest
// fixture; TestWithParam would bring in a second ::testing::Test base.
class BadSettingsFile : public SettingsEnv, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadSettingsFile, IsAnErrorNamingTheFileAndEarlierKeysStay) {
    if (GetParam().text) write(dir.file("flag.json"), GetParam().text);
    // This text is too long for the table. 300 * 1024 is 307200 characters, above the bound of
    // 262144 bytes, in a file that is otherwise well-formed JSON, so only its size can be the
    // problem.
    if (std::string(GetParam().name) == "LargerThanTheBound")
        write(dir.file("flag.json"), R"({"productName":")" + std::string(300 * 1024, 'x') + R"("})");
    std::vector<std::string> problems;
    const OperatorSettings s = loadOperatorSettings(dir.file("flag.json"), &problems);
    // One fault gives one line, and the loader still returns usable settings instead of failing.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(dir.file("flag.json")), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find(GetParam().problem), std::string::npos) << problems[0];
    // Keys are applied in the order of the text. Where the fault is in a single value, gameDataUrl
    // is written before it and stays; a file refused as a whole leaves the default, an empty
    // address.
    EXPECT_EQ(s.gameDataUrl, GetParam().keepsFirst ? "https://a.example/g" : "");
    EXPECT_EQ(s.commonDataUrl, "") << "nothing after the fault is applied";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadSettingsFile,
    ::testing::Values(
        BadFileCase{"NotJson", "{\"gameDataUrl\": ", "not valid JSON", false},
        BadFileCase{"NotAnObject", "[1,2]", "expected a JSON object", false},
        BadFileCase{"WrongType", R"({"gameDataUrl":"https://a.example/g","smtpPort":"587","commonDataUrl":"x"})",
                    "smtpPort", true},
        BadFileCase{"ZeroTimeout", R"({"gameDataUrl":"https://a.example/g","httpTimeout":0,"commonDataUrl":"x"})",
                    "httpTimeout", true},
        // Below 0.1 s a time-out would round to "no time-out"; 1e300 would overflow it.
        BadFileCase{"TimeoutBelowTheRange", R"({"gameDataUrl":"https://a.example/g","httpTimeout":0.0004,"commonDataUrl":"x"})",
                    "httpTimeout: expected seconds from 0.1 to 600; keeping 30", true},
        BadFileCase{"TimeoutAboveTheRange", R"({"gameDataUrl":"https://a.example/g","smtpTimeout":1e300,"commonDataUrl":"x"})",
                    "smtpTimeout: expected seconds from 0.1 to 600; keeping 30", true},
        BadFileCase{"ConnectTimeoutAboveTheRange",
                    R"({"gameDataUrl":"https://a.example/g","httpConnectTimeout":601,"commonDataUrl":"x"})",
                    "httpConnectTimeout: expected seconds from 0.1 to 600; keeping 10", true},
        BadFileCase{"LargerThanTheBound", nullptr, "larger than 262144 bytes", false},
        BadFileCase{"PortOutOfRange", R"({"gameDataUrl":"https://a.example/g","smtpPort":70000,"commonDataUrl":"x"})",
                    "smtpPort", true},
        BadFileCase{"Missing", nullptr, "cannot be read", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Only a regular file is read: a folder, a FIFO (which would block the start-up with nobody
// writing) and a device that never ends are each refused with one clear line, at once.
TEST_F(SettingsEnv, OnlyARegularFileIsRead) {
    std::filesystem::create_directories(dir.file("folder.json"));
    ASSERT_EQ(::mkfifo(dir.file("fifo.json").c_str(), 0600), 0);
    struct Case { std::string path; const char* problem; };
    for (const Case& c : {Case{dir.file("folder.json"), "is a folder, not a file"},
                          Case{dir.file("fifo.json"), "is not a regular file"},
                          Case{"/dev/zero", "is not a regular file"}}) {
        std::vector<std::string> problems;
        const auto began = std::chrono::steady_clock::now();
        loadOperatorSettings(c.path, &problems);
        // A refusal by file type needs no reading, so it is quick even for the FIFO and the
        // endless device.
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));
        ASSERT_EQ(problems.size(), 1u) << c.path;
        // The whole line is compared, not a part of it, so the test fixes its form: the word
        // settings, the path, then the reason.
        EXPECT_EQ(problems[0], "settings " + c.path + ": " + c.problem);
    }
}

// The key differs from gameDataUrl only in the case of its last letters, and keys are matched
// exactly. Unlike a bad value, an unknown key does not end the file: commonDataUrl behind it is
// applied.
TEST_F(SettingsEnv, UnknownKeyIsAWarningAndReadingGoesOn) {
    write(dir.file("flag.json"), R"({"gameDataURL":"typo","commonDataUrl":"https://c.example/c"})");
    std::vector<std::string> problems;
    const OperatorSettings s = loadOperatorSettings(dir.file("flag.json"), &problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("unknown key gameDataURL"), std::string::npos);
    EXPECT_EQ(s.commonDataUrl, "https://c.example/c");
}

TEST_F(SettingsEnv, ConsoleShowsEffectiveSettingsWithTheSecretHidden) {
    write(dir.file("flag.json"), R"({"smtpPassword":"hunter2-secret","smtpHost":"mail.example"})");
    // The first command prints the effective settings, the second counts the password in the log,
    // so one run checks both places.
    write(dir.file("script.txt"), "settings\nlog count hunter2-secret\n");
    const ProgramRun run = runProgram(TRAILHAUL_CONSOLE_BIN, dir,
                                      {"--store", dir.file("s.sqlite"), "--settings", dir.file("flag.json"),
                                       dir.file("script.txt")});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("\"smtpHost\":\"mail.example\""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\"smtpPassword\":\"***\""), std::string::npos) << run.output;
    // Only the first part of the password is searched for, so a value that is hidden in part would
    // fail as well.
    EXPECT_EQ(run.output.find("hunter2"), std::string::npos) << run.output;
    // The count stands alone on its line, hence the line breaks around the 0.
    EXPECT_NE(run.output.find("\n0\n"), std::string::npos) << "the log never holds the secret: " << run.output;
}

}  // namespace
}  // namespace th::test
