/*
 * Runs a program with fork and execve and collects its output through files. Arguments, paths and
 * environment are all built before the fork, so the child only redirects its descriptors, applies
 * limits where given and executes. The parent waits for the child to end before it reads the
 * files, so it sees the whole output.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/child_environment.h"
#include "support/file_text.h"

namespace th::test {

// Derived from dir alone, so successive runs with the same dir share their settings and data.
std::filesystem::path childUserRoot(const TempDir& dir) { return dir.path() / "user"; }

ProgramRun runProgram(const std::string& program, const TempDir& dir, std::vector<std::string> args,
                      const std::vector<std::string>& environment) {
    const std::string outPath = dir.file("stdout.txt");
    const ChildEnvironment childEnvironment(childUserRoot(dir), environment);
    // argv holds pointers into program and args, so neither may change before execve; the list
    // must end with a null pointer.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(devNull, 0);
        ::dup2(out, 1);
        ::dup2(devNull, 2);
        ::execve(argv[0], argv.data(), childEnvironment.envp());
        ::_exit(127);
    }
    ProgramRun run;
    int status = 0;
    // The status stays -1 when fork or waitpid fails or a signal ends the child. A failed execve
    // shows as 127.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.output = readFile(outPath);
    return run;
}


ProgramRunWithErrors runProgramLimited(const std::string& program, const TempDir& outDir,
                                       std::vector<std::string> args, const ChildLimits& limits) {
    const std::string outPath = outDir.file("stdout.txt");
    const std::string errPath = outDir.file("stderr.txt");
    const ChildEnvironment childEnvironment(childUserRoot(outDir), limits.environment);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Descriptors 0, 1 and 2 are copies, so they survive the close_range call that drops
        // everything from 3 up.
        const int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(devNull, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::close_range(3, ~0u, 0);
        // Must follow the opens: with openFiles at 3 only descriptors 0 to 2 are allowed, and an
        // earlier limit would make those opens fail. Zero is a real limit; only negative values
        // skip it.
        if (limits.openFiles >= 0) {
            const rlimit r{rlim_t(limits.openFiles), rlim_t(limits.openFiles)};
            ::setrlimit(RLIMIT_NOFILE, &r);
        }
        // An ignored signal stays ignored across execve; by default SIGXFSZ would kill the program
        // at the limit.
        if (limits.fileSize >= 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit r{rlim_t(limits.fileSize), rlim_t(limits.fileSize)};
            ::setrlimit(RLIMIT_FSIZE, &r);
        }
        ::execve(argv[0], argv.data(), childEnvironment.envp());
        ::_exit(127);
    }
    ProgramRunWithErrors run;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.output = readFile(outPath);
    run.errors = readFile(errPath);
    return run;
}

}  // namespace th::test
