/*
 * Runs programs as child processes and waits for signs that they are up. PeerProcess and runToEnd
 * share one fork-and-exec helper that sends output to a log file; the first keeps the pid and
 * stops the child later, the second waits for its exit. The usual order is to pick a free port,
 * start the peer with it, then poll the port or the log until the peer answers or time runs out.
 */
#include "services/peer_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace th::test {

namespace {

// The pointers in args refer to the caller's strings, which stay alive through execv. argv[0] must
// be a path, as PATH is not searched.
pid_t spawn(const std::vector<std::string>& argv, const std::string& logPath) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        // A process group of its own keeps a Ctrl+C at the terminal, sent to the test's group,
        // away from the peer.
        setpgid(0, 0);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

}  // namespace

PeerProcess::PeerProcess(std::vector<std::string> argv, const std::string& logPath) : pid_(spawn(argv, logPath)) {}

PeerProcess::~PeerProcess() { stop(); }

// Also collects the exit status of a child that has ended. Clearing pid_ then keeps a later stop()
// from signalling a number the system may have reused.
bool PeerProcess::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

// Allows 100 * 20 ms = 2 s for a normal exit after SIGTERM, then forces it. A second call does
// nothing.
void PeerProcess::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

int freeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose; getsockname reads the choice back. The socket is closed so
    // that the peer can bind the port itself.
    addr.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

std::string waitForLine(const std::string& path, const std::string& prefix, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        // Opened afresh on each pass, since the file may not exist yet and grows while the peer
        // runs.
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

// A new socket for each attempt, as one whose connect failed is not reliably usable again.
bool waitForPort(int port, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(std::uint16_t(port));
        const bool up = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        close(fd);
        if (up) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Waits without a time limit. A program that could not be executed gives 127, one ended by a
// signal -1.
int runToEnd(std::vector<std::string> argv, const std::string& logPath) {
    const pid_t pid = spawn(argv, logPath);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace th::test
