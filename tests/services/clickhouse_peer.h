// A real ClickHouse server for the analytics tests: clickhouse-server as a child process with a
// small config in a temporary folder, on free loopback ports, and clickhouse-client to read back
// what arrived. It starts in about 0.2 s, so each test starts its own. Needs no test framework:
// the upload benchmark uses it too.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "services/peer_process.h"

namespace th::test {

class ClickHousePeer {
public:
    // The user the game logs in as (basic authentication); the default user has no password and
    // is what clickhouse-client uses.
    static constexpr const char* kUser = "game";
    static constexpr const char* kPassword = "pw-7c1f-analytics";

    // Why the server cannot run here (the Debian packages are missing), or empty.
    static std::string missing();

    // Picks the ports and writes the config; the server starts with start().
    ClickHousePeer();
    ~ClickHousePeer();
    ClickHousePeer(const ClickHousePeer&) = delete;
    ClickHousePeer& operator=(const ClickHousePeer&) = delete;

    // Starts the server and waits until it answers; throws when it does not.
    void start();
    std::string url() const { return "http://127.0.0.1:" + std::to_string(httpPort_) + "/"; }
    int httpPort() const { return httpPort_; }

    // Runs SQL (several statements separated by ';') through clickhouse-client; its output as
    // tab-separated rows. Throws with the client's error when it fails.
    std::string query(const std::string& sql) const;
    // docs/operator/clickhouse.sql: the database, the table and the example queries.
    void createTable() const;

private:
    std::string file(const std::string& name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;  // config, data and logs; removed with the peer
    int httpPort_ = 0;
    int tcpPort_ = 0;
    std::unique_ptr<PeerProcess> process_;
};

}  // namespace th::test
