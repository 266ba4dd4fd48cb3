// The dev server as a real child process on a free loopback port, for the remote tests.
#pragma once

#include <sys/types.h>

#include <string>

namespace th::test {

class DevServer {
public:
    // Starts trailhaul-devserver on root (and a fault plan when given) and waits until it listens.
    explicit DevServer(const std::string& root, const std::string& faults = {}, const std::string& titleId = {});
    ~DevServer();  // stops it with SIGTERM
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    int port() const { return port_; }
    // http://127.0.0.1:PORT followed by path ("/game.json").
    std::string url(const std::string& path) const;

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace th::test
