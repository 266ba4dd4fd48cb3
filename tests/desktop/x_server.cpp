// Xvfb on a free display number (-displayfd), or the display ./test hands over.
#include "desktop/x_server.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace th::test {

XServer::XServer() {
    // ./test hands the developer's display over in TRAILHAUL_TEST_DISPLAY (and clears DISPLAY,
    // so the other tests run the game as on a machine without one).
    if (const char* d = std::getenv("TRAILHAUL_TEST_DISPLAY"); d && *d) {
        display_ = d;
        ::setenv("DISPLAY", d, 1);
        return;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        error_ = "pipe failed";
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // Xvfb writes the display number it chose once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (::poll(&p, 1, 20000) > 0) {
        char c = 0;
        if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    ::close(fds[0]);
    if (number.empty()) {
        error_ = "Xvfb did not start (is the xvfb package installed?)";
        return;
    }
    display_ = ":" + number;
    ::setenv("DISPLAY", display_.c_str(), 1);
}

XServer::~XServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

const XServer& testDisplay() {
    static XServer server;
    ::setenv("ALSOFT_DRIVERS", "null", 0);  // unless a test asked for another
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    return server;
}

}  // namespace th::test
