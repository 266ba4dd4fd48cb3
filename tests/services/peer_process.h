// Test peers run as child processes (SMTP server, MQTT broker): started on a free loopback port,
// stopped (SIGTERM, then SIGKILL) when the object goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace th::test {

class PeerProcess {
public:
    // Starts argv[0] (a path) with the arguments; output goes to logPath.
    PeerProcess(std::vector<std::string> argv, const std::string& logPath);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    void stop();

private:
    pid_t pid_ = -1;
};

// A port on 127.0.0.1 that nothing listens on at the moment of the call.
int freeLoopbackPort();
// Waits up to timeoutMs for a line of the file that starts with prefix; returns the rest or "".
std::string waitForLine(const std::string& path, const std::string& prefix, int timeoutMs);
// Waits up to timeoutMs until a TCP connect to 127.0.0.1:port succeeds.
bool waitForPort(int port, int timeoutMs);
// Runs a program to the end (no shell); its exit status, -1 when it did not exit.
int runToEnd(std::vector<std::string> argv, const std::string& logPath);

}  // namespace th::test
