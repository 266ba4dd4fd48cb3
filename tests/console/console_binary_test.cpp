// The trailhaul-console program itself, driven through pipes: a script file end to end, a
// driver that waits for each answer before it writes the next line, strict exits and flags.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/prefs_store.h"
#include "support/child_environment.h"
#include "support/game_fixture.h"
#include "support/program_run.h"

namespace th::test {
namespace {

// The console as a child process with its standard input and output on pipes.
class ConsoleProcess {
public:
    // The child environment is built before the fork, so the child only has to pass it to execve.
    // userFolders_ is already constructed when this body runs, and it is destroyed after the
    // destructor body has reaped the child, so the folders outlive the process that uses them.
    explicit ConsoleProcess(std::vector<std::string> args, std::vector<std::string> env = {}) {
        const ChildEnvironment childEnvironment(userFolders_.path(), env);
        int in[2], out[2];
        // Close-on-exec drops the four original descriptors in the console, while the dup2 copies
        // at 0 and 1 survive. Without it the console would hold a write end of its own input pipe,
        // and closeInput would never give it an end of input.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            // Error output is thrown away here, so tests that check the wording of a start-up
            // error run the program another way.
            const int devNull = ::open("/dev/null", O_WRONLY);
            ::dup2(devNull, 2);
            // The pointers borrow the strings in args, which stay untouched until execve; the
            // closing null ends the list.
            std::vector<char*> argv{const_cast<char*>(TRAILHAUL_CONSOLE_BIN)};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execve(argv[0], argv.data(), childEnvironment.envp());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        // With the child's ends closed in this process, the console holds the last write end of
        // its output, so its exit reaches readLine as end of file.
        toChild_ = in[1];
        fromChild_ = out[0];
    }
    // Kills a console that was never waited for, so a failed test leaves no process behind. After
    // wait() the pid may belong to another process, hence the reaped_ check.
    ~ConsoleProcess() {
        closeInput();
        if (fromChild_ >= 0) ::close(fromChild_);
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // A pipe may take only part of the text, so the loop goes on from the bytes already accepted.
    // Empty text writes nothing.
    void write(const std::string& text) {
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(toChild_, text.data() + done, text.size() - done);
            if (n <= 0) throw std::runtime_error("write to console failed");
            done += std::size_t(n);
        }
    }
    // The -1 marks the end as closed, so the destructor can call this again. The console still
    // reads what is already in the pipe before it sees the end.
    void closeInput() {
        if (toChild_ >= 0) ::close(toChild_);
        toChild_ = -1;
    }
    // Stops reading: the console's next answer finds nobody at the other end.
    void closeOutput() {
        // After this, readLine can still hand out buffered lines; then poll ignores the negative
        // descriptor and the result is "<timeout>".
        if (fromChild_ >= 0) ::close(fromChild_);
        fromChild_ = -1;
    }
    // The next line the console printed, or "<timeout>" / "<eof>".
    std::string readLine(int timeoutMs = 20000) {
        // The buffer is searched before the pipe, because one read can bring several lines: after
        // "ok\nSplash\n" the first call returns "ok" and the second returns "Splash" without
        // reading.
        while (true) {
            if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            pollfd p{fromChild_, POLLIN, 0};
            // The limit applies to each poll and starts again whenever bytes arrive. A closed pipe
            // also wakes poll, and the read that follows returns 0, which tells the end from a
            // silent console.
            if (::poll(&p, 1, timeoutMs) <= 0) return "<timeout>";
            char chunk[4096];
            const ssize_t n = ::read(fromChild_, chunk, sizeof chunk);
            if (n <= 0) return "<eof>";
            buffer_.append(chunk, std::size_t(n));
        }
    }
    // Everything up to the end of output, as lines.
    std::vector<std::string> readAll() {
        std::vector<std::string> lines;
        // A timeout ends the list as well, so a console that hangs yields the lines printed so
        // far.
        for (std::string line = readLine(); line != "<eof>" && line != "<timeout>"; line = readLine())
            lines.push_back(line);
        return lines;
    }
    // Blocks without a limit, so the console must have been given a reason to end first. The child
    // can be reaped only once.
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        reaped_ = true;
        // A death by signal is reported the way shells do it: signal 9 gives 128 + 9 = 137, which
        // cannot be confused with the statuses 0, 1 and 2 expected here.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    TempDir userFolders_;  // the child's own per-user folders (ChildEnvironment)
    pid_t pid_ = -1;
    bool reaped_ = false;
    int toChild_ = -1, fromChild_ = -1;
    std::string buffer_;
};

// Strips line breaks just as readLine does, so the two lists compare directly. A file that cannot
// be opened gives an empty list.
std::vector<std::string> fileLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

const std::string kScripts = std::string(TRAILHAUL_SOURCE_DIR) + "/tests/console/scripts/";

TEST(ConsoleBinary, RunsTheDemoScriptEndToEnd) {
    TempDir dir;
    ConsoleProcess console(
        {"--scene-set", "test", "--store", dir.file("prefs.sqlite"), kScripts + "demo.txt"});
    // Output is drained before wait(): a console blocked on a full pipe would never exit.
    const std::vector<std::string> printed = console.readAll();
    EXPECT_EQ(console.wait(), 0);
    EXPECT_EQ(printed, fileLines(kScripts + "demo.expected"));
}

TEST(ConsoleBinary, AnswersEachLineBeforeTheNextIsWritten) {
    TempDir dir;
    const std::string store = dir.file("prefs.sqlite");
    {
        ConsoleProcess console({"--scene-set", "test", "--verbose"}, {"TRAILHAUL_STORE=" + store});
        // A null answer means the line must print nothing. A stray line would be caught by the
        // next step, which would read it in place of its own answer.
        const std::pair<const char*, const char*> steps[] = {
            {"scene\n", "Splash"},
            {"# a comment prints nothing\n\n", nullptr},
            {"scene load Demo\n", "ok"},
            {"press Canvas/AddButton\n", "ok"},
            {"text Canvas/Points\n", "\"Demo: 1 points\""},
            {"log count demo board ready\n", "1"},
            {"quit\n", "ok"},
        };
        for (const auto& [line, answer] : steps) {
            console.write(line);
            if (answer) {
                EXPECT_EQ(console.readLine(), answer) << line;
            }
        }
        // Input is still open here, so it is quit that ended the program and not the end of its
        // input.
        EXPECT_EQ(console.readLine(), "<eof>");
        EXPECT_EQ(console.wait(), 0);
    }
    // The store named by the environment kept the point.
    ConsoleProcess again({"--scene-set", "test", "--store", store});
    again.write("prefs get demo.points\n");
    again.closeInput();
    EXPECT_EQ(again.readAll(), std::vector<std::string>{"int 1"});
    EXPECT_EQ(again.wait(), 0);
}

TEST(ConsoleBinary, StrictExitsWithStatusOneAtTheFirstError) {
    TempDir dir;
    for (const bool strict : {true, false}) {
        std::vector<std::string> args{"--scene-set", "test", "--store", dir.file("prefs.sqlite")};
        if (strict) args.push_back("--strict");
        ConsoleProcess console(args);
        // All three lines are in the pipe before any answer is read, so the strict run has the
        // last one at hand and must still leave it unanswered.
        console.write("scene\npress Nowhere\nscene\n");
        console.closeInput();
        const std::vector<std::string> printed = console.readAll();
        if (strict) {
            EXPECT_EQ(printed, (std::vector<std::string>{"Splash", "error: no object at Nowhere"}));
            EXPECT_EQ(console.wait(), 1);
        } else {
            EXPECT_EQ(printed, (std::vector<std::string>{"Splash", "error: no object at Nowhere", "Splash"}));
            EXPECT_EQ(console.wait(), 0);
        }
    }
}

TEST(ConsoleBinary, AReaderThatGoesAwayLosesNoStoreChanges) {
    TempDir dir;
    const std::string store = dir.file("prefs.sqlite");
    {
        ConsoleProcess console({"--scene-set", "test", "--store", store});
        console.write("prefs set-int left.behind 3\n");
        // Waiting for the answer makes sure the change was carried out before the output goes
        // away.
        EXPECT_EQ(console.readLine(), "ok");
        console.closeOutput();
        console.write("scene\n");
        console.closeInput();
        // The answer to scene cannot be delivered. Status 1 shows an orderly exit; death by
        // SIGPIPE would give 128 + 13 = 141.
        EXPECT_EQ(console.wait(), 1);
    }
    EXPECT_EQ(PrefsStore::open(store)->getInt("left.behind"), 3);
}

TEST(ConsoleBinary, FlagsHelpAndBadArguments) {
    {
        ConsoleProcess console({"--help"});
        const auto printed = console.readAll();
        ASSERT_FALSE(printed.empty());
        EXPECT_TRUE(printed.front().starts_with("usage: trailhaul-console")) << printed.front();
        EXPECT_EQ(console.wait(), 0);
    }
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--bogus"},
                                                {"--store"},
                                                {"--scene-set", "nope"},
                                                {"/no/such/script.txt"}}) {
        ConsoleProcess console(bad);
        EXPECT_TRUE(console.readAll().empty());
        // Status 2 keeps a bad start apart from the 1 of a strict run that met an error.
        EXPECT_EQ(console.wait(), 2) << bad.front();
    }
}

// Input that is not a script (a folder given as the script or on standard input, endless bytes
// without a line break from /dev/zero) is an error with status 2 and a line saying why, never a
// quiet end as if the script were over.
TEST(ConsoleBinary, InputThatIsNotAScriptIsAnError) {
    TempDir dir;
    const std::string store = dir.file("s.sqlite");
    const std::string console = TRAILHAUL_CONSOLE_BIN;
    std::filesystem::create_directory(dir.file("scripts"));
    // The first entry of args is the program to run and the rest are its arguments; says is a part
    // of the expected error text.
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // After sh -c, the word following the command text becomes $0, so console is $0, the store $1
    // and the folder $2. exec replaces the shell, so the status is the console's own.
    const Case cases[] = {
        {{console, "--scene-set", "test", "--store", store, dir.file("scripts")}, "is a folder, not a script file"},
        {{"/bin/sh", "-c", "exec \"$0\" --scene-set test --store \"$1\" < \"$2\"", console, store, dir.file("scripts")},
         "standard input is a folder"},
        {{"/bin/sh", "-c", "exec \"$0\" --scene-set test --store \"$1\" < /dev/zero", console, store},
         "line 1 is longer than 65536 bytes"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> args(c.args.begin() + 1, c.args.end());
        const ProgramRunWithErrors run = runProgramLimited(c.args.front(), dir, args, {});
        EXPECT_EQ(run.status, 2) << c.says << run.errors;
        EXPECT_EQ(run.output, "") << c.says;
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    }
}

}  // namespace
}  // namespace th::test
