/*
 * Starts the broker, the dev server and the console as real processes and lets a test talk to
 * them. The two servers run under PeerProcess with their files in a temporary folder, and their
 * constructors return only once the server is reachable or has announced its port, throwing with
 * its log otherwise. The console is forked here instead, because it needs a pipe as standard
 * input; its answers go to a file that is read again on each query. A console run ends through
 * finish() or kill9(), and both reset the pid so that it is waited for once.
 */
#include "services/network_peers.h"

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/file_text.h"
#include "support/child_environment.h"
#include "support/program_run.h"

namespace th::test {

namespace {

}  // namespace

// The config has to be written before the process starts. If the wait fails, the throw still stops
// the broker, since process_ is already built.
MosquittoPeer::MosquittoPeer() : port_(freeLoopbackPort()) {
    std::ofstream(dir_.file("mosquitto.conf")) << "listener " << port_ << " 127.0.0.1\n"
                                                << "allow_anonymous true\n"
                                                << "persistence false\n"
                                                << "log_dest stdout\n";
    process_ = std::make_unique<PeerProcess>(
        std::vector<std::string>{"/usr/sbin/mosquitto", "-c", dir_.file("mosquitto.conf")}, dir_.file("broker.log"));
    if (!waitForPort(port_, 10000)) throw std::runtime_error("mosquitto did not start: " + readFile(dir_.file("broker.log")));
}

DevServerPeer::DevServerPeer(const std::string& pushBroker, int port) {
    std::vector<std::string> args{TRAILHAUL_DEVSERVER_BIN, "--root", dir_.path().string(), "--port", std::to_string(port)};
    if (!pushBroker.empty()) {
        args.push_back("--push-broker");
        args.push_back(pushBroker);
    }
    process_ = std::make_unique<PeerProcess>(args, dir_.file("server.log"));
    const std::string address = waitForLine(dir_.file("server.log"), "listening on http://127.0.0.1:", 10000);
    if (address.empty()) throw std::runtime_error("dev server did not start: " + readFile(dir_.file("server.log")));
    port_ = std::stoi(address);
}

// No reply gives an empty list and leaves *duplicates as it was; a reply without the header sets
// it to 0.
std::vector<std::string> DevServerPeer::analyticsLines(int* duplicates) const {
    httplib::Client client("127.0.0.1", port_);
    auto res = client.Get("/analytics");
    std::vector<std::string> lines;
    if (!res) return lines;
    if (duplicates) *duplicates = res->has_header("X-Duplicates") ? std::stoi(res->get_header_value("X-Duplicates")) : 0;
    std::istringstream in(res->body);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string DevServerPeer::requestLog() const { return readFile(dir_.file("server.log")); }

ConsoleChild::ConsoleChild(std::vector<std::string> args, const TempDir& dir, const std::string& name)
    : outPath_(dir.file(name + ".out")) {
    args.insert(args.begin(), TRAILHAUL_CONSOLE_BIN);
    // Built before the fork and kept to the end of the constructor, as execve reads its envp in
    // the child.
    const ChildEnvironment childEnvironment(childUserRoot(dir));
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
        const int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Standard error gets a file of its own, so output() holds just what the console wrote to
        // standard output.
        const int err = open((outPath_ + ".log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fds[0], 0);
        dup2(out, 1);
        dup2(err, 2);
        // If the child kept this write end, it would never see the end of its own input.
        close(fds[1]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execve(argv[0], argv.data(), childEnvironment.envp());
        // Reached only when execve failed. Leaves without running the parent's exit handlers;
        // finish() then returns 127.
        _exit(127);
    }
    close(fds[0]);
    stdin_ = fds[1];
}

ConsoleChild::~ConsoleChild() {
    // An unfinished console is killed before its input closes, so it cannot react to the end of
    // input.
    if (pid_ > 0) kill9();
    if (stdin_ >= 0) close(stdin_);
}

void ConsoleChild::send(const std::string& line) {
    const std::string text = line + "\n";
    if (write(stdin_, text.data(), text.size()) < 0) throw std::runtime_error("console input closed");
}

// Searches the whole output from the start, so text printed before the call counts too.
bool ConsoleChild::waitForOutput(const std::string& text, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (output().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::string ConsoleChild::output() const { return readFile(outPath_); }

void ConsoleChild::kill9() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

int ConsoleChild::finish() {
    // Closing comes before the wait: a console still waiting for input would otherwise never exit.
    // The wait itself has no time limit.
    if (stdin_ >= 0) close(stdin_);
    stdin_ = -1;
    if (pid_ <= 0) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace th::test
