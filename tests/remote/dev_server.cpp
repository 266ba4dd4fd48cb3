// Starting and stopping the dev server child process.
#include "remote/dev_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace th::test {

DevServer::DevServer(const std::string& root, const std::string& faults, const std::string& titleId) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> args{TRAILHAUL_DEVSERVER_BIN, "--root", root, "--port", "0"};
    if (!faults.empty()) args.insert(args.end(), {"--faults", faults});
    if (!titleId.empty()) args.insert(args.end(), {"--title-id", titleId});
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], 1);
        const int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(devNull, 0);
        ::dup2(devNull, 2);
        // The server is not what a ThreadSanitizer run examines (its HTTP library is not built
        // with it): no reports, and no stop at one.
        ::setenv("TSAN_OPTIONS", "report_bugs=0", 1);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // The first line says where it listens: "listening on http://127.0.0.1:PORT".
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    const auto colon = line.rfind(':');
    if (line.rfind("listening on", 0) != 0 || colon == std::string::npos)
        throw std::runtime_error("dev server did not start: '" + line + "'");
    port_ = std::stoi(line.substr(colon + 1));
}

DevServer::~DevServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

std::string DevServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace th::test
