// A display for window tests: the one ./test hands over in $TRAILHAUL_TEST_DISPLAY, or a
// virtual X server (Xvfb) started on a free display number for the life of the test program.
// Children inherit DISPLAY.
#pragma once

#include <sys/types.h>

#include <string>

namespace th::test {

class XServer {
public:
    // Starts Xvfb when no display is handed over; the screen is 1920x1080 at 24 bits.
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ready() const { return !display_.empty(); }
    const std::string& display() const { return display_; }
    const std::string& error() const { return error_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
};

// The one server of this test program, started on first use; also sets the environment the
// game needs under test: a silent OpenAL device and no leak report from the GL driver at exit.
const XServer& testDisplay();

}  // namespace th::test
