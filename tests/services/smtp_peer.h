// A real SMTP submission server (aiosmtpd) on a free loopback port, with a test CA and server
// certificate made for the run. Received messages and login attempts are read back from files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/peer_process.h"
#include "support/game_fixture.h"

namespace th::test {

class SmtpPeer {
public:
    enum class Mode { StartTls, NoStartTls, Stall };
    static constexpr const char* kUser = "feedback@example.test";
    static constexpr const char* kPassword = "wheelspin";

    explicit SmtpPeer(Mode mode = Mode::StartTls);

    int port() const { return port_; }
    const std::string& caFile() const { return caFile_; }

    struct Received {
        std::string mailFrom;
        std::vector<std::string> rcptTo;
        std::string content;  // headers and body as received
        std::string header(const std::string& name) const;
        std::string body() const;
    };
    // Waits up to timeoutMs for count messages; returns what arrived.
    std::vector<Received> waitForMail(std::size_t count, int timeoutMs);
    std::vector<Received> mail() const { return const_cast<SmtpPeer*>(this)->waitForMail(0, 0); }
    // One line per AUTH attempt the server saw.
    std::string authLog() const;

private:
    TempDir dir_;
    std::string caFile_;
    std::unique_ptr<PeerProcess> process_;
    int port_ = 0;
};

}  // namespace th::test
