/*
 * Creates a throwaway CA and server certificate with the openssl program, runs a Python SMTP
 * server on them as a child process, and reads back what it received. The constructor's order
 * matters: certificates and the out folder come before the process, and the port is known only
 * from the server's log. From then on the results arrive as files in the out folder, which
 * waitForMail turns into Received values and authLog returns as text. Received keeps the raw
 * message and cuts headers and body from it on demand.
 */
#include "services/smtp_peer.h"
#include "support/file_text.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace th::test {

namespace {

// A non-zero result becomes an exception carrying openssl's log, so a failed step stops the setup
// before a later step needs its files.
void openssl(const TempDir& dir, std::vector<std::string> args) {
    args.insert(args.begin(), "/usr/bin/openssl");
    if (runToEnd(args, dir.file("openssl.log")) != 0) throw std::runtime_error("openssl failed: " + readFile(dir.file("openssl.log")));
}

// A CA and a server certificate for localhost / 127.0.0.1 signed by it.
void makeCertificates(const TempDir& dir) {
    // The temporary stream closes at the end of this statement, so the file is complete before
    // openssl reads it through -extfile.
    std::ofstream(dir.file("server.ext")) << "subjectAltName=DNS:localhost,IP:127.0.0.1\n";
    // -nodes leaves the key unencrypted; otherwise openssl would ask for a passphrase.
    openssl(dir, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir.file("ca.key"), "-out",
                  dir.file("ca.pem"), "-days", "2", "-subj", "/CN=Trailhaul Test CA", "-addext",
                  "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    openssl(dir, {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", dir.file("server.key"), "-out",
                  dir.file("server.csr"), "-subj", "/CN=localhost"});
    // The host names come in here through server.ext, as the request made above holds only the
    // subject.
    openssl(dir, {"x509", "-req", "-in", dir.file("server.csr"), "-CA", dir.file("ca.pem"), "-CAkey",
                  dir.file("ca.key"), "-CAcreateserial", "-out", dir.file("server.pem"), "-days", "2", "-extfile",
                  dir.file("server.ext")});
}

}  // namespace

SmtpPeer::SmtpPeer(Mode mode) {
    makeCertificates(dir_);
    caFile_ = dir_.file("ca.pem");
    std::filesystem::create_directories(dir_.file("out"));
    const char* modeName = mode == Mode::StartTls ? "starttls" : mode == Mode::NoStartTls ? "plain" : "stall";
    // Debian's interpreter: the one that sees python3-aiosmtpd.
    process_ = std::make_unique<PeerProcess>(
        std::vector<std::string>{"/usr/bin/python3", std::string(TRAILHAUL_SOURCE_DIR) + "/tests/services/smtp_peer.py",
                                 "--mode", modeName, "--cert", dir_.file("server.pem"), "--key", dir_.file("server.key"),
                                 "--out", dir_.file("out"), "--user", kUser, "--password", kPassword},
        dir_.file("peer.log"));
    // An empty result counts as a failed start; anything else must begin with digits for
    // std::stoi.
    const std::string port = waitForLine(dir_.file("peer.log"), "port ", 10000);
    if (port.empty()) throw std::runtime_error("SMTP peer did not start: " + readFile(dir_.file("peer.log")));
    port_ = std::stoi(port);
}

// Rescans from mail-1 each round and stops at the first missing number, so files 1, 2 and 4 give
// two messages. The result can hold more than count, or fewer after the deadline. The deadline is
// checked after a scan, so even a timeout of 0 reads the folder once, which mail() relies on.
std::vector<SmtpPeer::Received> SmtpPeer::waitForMail(std::size_t count, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<Received> found;
    for (;;) {
        found.clear();
        for (int i = 1;; ++i) {
            const std::string base = dir_.file("out/mail-" + std::to_string(i));
            // The .eml file alone marks a message as present, so its .env must already be written
            // by then.
            if (!std::filesystem::exists(base + ".eml")) break;
            Received r;
            std::istringstream env(readFile(base + ".env"));
            // The first line is the sender; each further non-empty line is one recipient.
            std::getline(env, r.mailFrom);
            for (std::string line; std::getline(env, line);)
                if (!line.empty()) r.rcptTo.push_back(line);
            r.content = readFile(base + ".eml");
            found.push_back(std::move(r));
        }
        if (found.size() >= count || std::chrono::steady_clock::now() >= end) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string SmtpPeer::authLog() const { return readFile(dir_.file("out/auth.log")); }

// Returns the first match, compared case-sensitively: for "Subject", the line "Subject: Hi" gives
// "Hi" (7 + 2 characters skipped). A folded header yields only its first line.
std::string SmtpPeer::Received::header(const std::string& name) const {
    std::istringstream in(content);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The blank line ends the headers, so body text that looks like a header is not matched.
        if (line.empty()) break;
        if (line.rfind(name + ": ", 0) == 0) return line.substr(name.size() + 2);
    }
    return {};
}

// Turns CRLF into LF and drops one final newline: "a\r\nb\r\n" becomes "a\nb". A lone CR stays.
std::string SmtpPeer::Received::body() const {
    const auto split = content.find("\r\n\r\n");
    if (split == std::string::npos) return {};
    std::string body = content.substr(split + 4);
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i)
        if (!(body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n')) out += body[i];
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace th::test
