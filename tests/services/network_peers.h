// The network peers of the push and analytics tests: a mosquitto broker and the dev server, each
// a real process on a free loopback port, and a console run driven line by line through a pipe.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/peer_process.h"
#include "support/game_fixture.h"

namespace th::test {

class MosquittoPeer {
public:
    MosquittoPeer();
    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    TempDir dir_;
    int port_ = 0;
    std::unique_ptr<PeerProcess> process_;
};

class DevServerPeer {
public:
    // port 0: a free one. pushBroker: host:port for the push API, or empty.
    explicit DevServerPeer(const std::string& pushBroker = {}, int port = 0);
    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // The analytics lines the server kept, and how many sent again it dropped.
    std::vector<std::string> analyticsLines(int* duplicates = nullptr) const;
    // The server's request log (one "METHOD /path status" line per request).
    std::string requestLog() const;

private:
    TempDir dir_;
    int port_ = 0;
    std::unique_ptr<PeerProcess> process_;
};

// trailhaul-console with its standard input on a pipe: lines go in as the test writes them,
// answers are read back from its output file.
class ConsoleChild {
public:
    ConsoleChild(std::vector<std::string> args, const TempDir& dir, const std::string& name);
    ~ConsoleChild();
    void send(const std::string& line);
    // Waits for the output to contain text; false after timeoutMs.
    bool waitForOutput(const std::string& text, int timeoutMs);
    std::string output() const;
    void kill9();
    // Closes standard input and waits for the exit; the status, -1 when killed.
    int finish();

private:
    std::string outPath_;
    int stdin_ = -1;
    int pid_ = -1;
};

}  // namespace th::test
