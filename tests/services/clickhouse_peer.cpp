/*
 * Runs a private ClickHouse server for tests, with its configuration, data and logs in one
 * temporary folder and its ports on loopback. The constructor only picks ports and writes the
 * configuration; start() launches the server and waits for it, and query() and createTable() work
 * only after that. Queries go through the command-line client, and failures come back as
 * exceptions carrying the programs' own output. The destructor kills the server and deletes the
 * folder.
 */
#include "services/clickhouse_peer.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "support/file_text.h"

namespace th::test {

namespace {

constexpr const char* kServer = "/usr/sbin/clickhouse-server";
constexpr const char* kClient = "/usr/bin/clickhouse-client";

}  // namespace

// Returns the reason why the peer cannot run, or an empty string when it can. Both programs are
// needed: start() runs the server and query() the client.
std::string ClickHousePeer::missing() {
    if (::access(kServer, X_OK) != 0 || ::access(kClient, X_OK) != 0)
        return "ClickHouse is not installed here (Debian packages clickhouse-server and clickhouse-client, "
               "in scripts/deps.sh)";
    return {};
}

ClickHousePeer::ClickHousePeer() : httpPort_(freeLoopbackPort()), tcpPort_(freeLoopbackPort()) {
    while (tcpPort_ == httpPort_) tcpPort_ = freeLoopbackPort();
    // Not const, because mkdtemp() replaces the X's in place and the result is the folder's real
    // name.
    std::string pattern = (std::filesystem::temp_directory_path() / "trailhaul-clickhouse-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for clickhouse-server");
    dir_ = pattern;
    const std::string root = dir_.string();
    // Every path lies under root, so deleting that folder removes all of it. The temporary stream
    // closes at the end of the statement, so the file is complete before start() uses it.
    std::ofstream(file("config.xml"))
        << "<?xml version=\"1.0\"?>\n<yandex>\n"
        << "  <logger><level>warning</level><log>" << root << "/server.log</log><errorlog>" << root
        << "/error.log</errorlog></logger>\n"
        << "  <listen_host>127.0.0.1</listen_host>\n"
        << "  <http_port>" << httpPort_ << "</http_port>\n"
        << "  <tcp_port>" << tcpPort_ << "</tcp_port>\n"
        << "  <path>" << root << "/data/</path>\n"
        << "  <tmp_path>" << root << "/tmp/</tmp_path>\n"
        << "  <user_files_path>" << root << "/user_files/</user_files_path>\n"
        << "  <format_schema_path>" << root << "/format_schemas/</format_schema_path>\n"
        << "  <users_config>" << root << "/users.xml</users_config>\n"
        << "  <default_profile>default</default_profile>\n"
        << "  <default_database>default</default_database>\n"
        << "  <mark_cache_size>5368709</mark_cache_size>\n"
        << "  <timezone>UTC</timezone>\n"
        << "</yandex>\n";
    // Name and password go into the XML unescaped, so they must not contain characters such as <
    // or &.
    auto user = [](const char* name, const char* password) {
        return std::string("    <") + name + "><password>" + password +
               "</password><networks><ip>127.0.0.1</ip></networks><profile>default</profile>"
               "<quota>default</quota></" +
               name + ">\n";
    };
    // The default profile and quota must be defined here because each user entry refers to them by
    // name.
    std::ofstream(file("users.xml")) << "<?xml version=\"1.0\"?>\n<yandex>\n"
                                     << "  <profiles><default></default></profiles>\n"
                                     << "  <users>\n"
                                     << user("default", "") << user(kUser, kPassword) << "  </users>\n"
                                     << "  <quotas><default></default></quotas>\n"
                                     << "</yandex>\n";
}

// The pid is checked because kill() with 0 or a negative number signals whole groups of processes.
ClickHousePeer::~ClickHousePeer() {
    // Killed rather than asked: a clean stop takes about 2 s, and its data folder goes with the test.
    if (process_ && process_->pid() > 0) ::kill(process_->pid(), SIGKILL);
    // Comes before the folder is deleted, so that the server is no longer writing into it.
    if (process_) process_->stop();
    // With an error code remove_all() reports a failed deletion there instead of throwing out of
    // the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void ClickHousePeer::start() {
    process_ = std::make_unique<PeerProcess>(
        std::vector<std::string>{kServer, "--config-file=" + file("config.xml")}, file("console.log"));
    // Each port gets up to 20 s. On failure process_ stays set, so the destructor still cleans up.
    if (!waitForPort(httpPort_, 20000) || !waitForPort(tcpPort_, 20000))
        throw std::runtime_error("clickhouse-server did not start: " + readFile(file("console.log")) +
                                 readFile(file("error.log")));
}

// Every call writes to the same client.out, so queries on one peer must not overlap.
std::string ClickHousePeer::query(const std::string& sql) const {
    const std::string out = file("client.out");
    const int status = runToEnd(
        {kClient, "--host", "127.0.0.1", "--port", std::to_string(tcpPort_), "--multiquery", "--query", sql},
        out);
    const std::string text = readFile(out);
    if (status != 0)
        throw std::runtime_error("clickhouse-client failed (" + std::to_string(status) + "): " + text);
    return text;
}

// The schema may hold several statements, which query() accepts through --multiquery.
void ClickHousePeer::createTable() const {
    query(readFile(std::string(TRAILHAUL_SOURCE_DIR) + "/docs/operator/clickhouse.sql"));
}

}  // namespace th::test
