// trailhaul-devserver: a loopback HTTP server for playing and testing against remote data. It
// serves a folder (the game and common documents, title data, pictures), speaks the game
// backend's login and title-data protocol, and injects faults per path.
#include <httplib.h>
#include <signal.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <chrono>
#include <thread>

#include "devserver/engagement_routes.h"
#include "devserver/fault_plan.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace th::devserver {
namespace {

const char* kUsage =
    "usage: trailhaul-devserver --root DIR [--port N] [--faults FILE] [--title-id ID] [--push-broker HOST:PORT]\n"
    "Serves DIR on http://127.0.0.1:N (N 0 or absent: a free port) and the game backend:\n"
    "  GET  /NAME          a file of DIR (game.json, common.json, pictures, ...)\n"
    "  POST /login         {\"titleId\",\"customId\",\"createAccount\"} -> {\"playerId\",\"sessionTicket\"}\n"
    "  POST /title-data    {\"titleId\",\"sessionTicket\"} -> {\"data\": DIR/title-data.json or null}\n"
    "  POST /analytics     JSON lines of analytics events, kept once per eventId; GET /analytics lists them\n"
    "  POST /push/notifications  {\"contents\":{\"en\"},\"include_player_ids\",\"send_after\",\"data\"}: published\n"
    "                      at send_after to each device's MQTT topic on the --push-broker\n"
    "Faults per path from FILE ({\"/game.json\":{\"delay\":2,\"status\":404,\"body\":\"..\",\n"
    "\"nonJson\":true,\"truncate\":10,\"close\":true,\"stall\":true,\"location\":\"URL\"}}) or the same query parameters\n"
    "(location: a 307 redirect to URL).\n"
    "At most 24 stalled or delayed answers wait at once; more are answered 503 at once, so normal\n"
    "requests are always served.\n"
    "Prints 'listening on http://127.0.0.1:PORT' once ready; stops on SIGINT or SIGTERM.\n";

struct Options {
    std::string root;
    int port = 0;
    std::string faults;
    std::string titleId;  // empty: any non-empty title id is accepted
    std::string pushBroker;  // host:port of the MQTT broker the push API publishes to
};

// Stalled answers wait here so that a stop can end them.
struct StopSignal {
    std::mutex mutex;
    std::condition_variable cv;
    bool stopping = false;

    // The predicate is tested before sleeping and after each wake-up, so a wait that begins after
    // stop() returns at once and a spurious wake-up does not shorten the delay. The caller is not
    // told whether time ran out or the server stopped.
    void waitFor(double seconds) {
        std::unique_lock lock(mutex);
        cv.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stopping; });
    }
    // The flag is set under the mutex so that no waiter can miss it between its test and its
    // sleep. It is never cleared, which makes a second call harmless; notify_all is needed because
    // many answers and push senders can wait at once.
    void stop() {
        std::lock_guard lock(mutex);
        stopping = true;
        cv.notify_all();
    }
};

// Keeps accounts and tickets in memory for the life of the process. login maps a customId to a
// player and hands out a ticket, and titleData wants such a ticket. Requests run on several
// threads, so mutex_ guards both maps and the random generator.
class Backend {
public:
    explicit Backend(std::string titleId) : titleId_(std::move(titleId)) {}

    // Returns the status and the answer body.
    std::pair<int, Json> login(const Json& body) {
        // A request body that did not parse arrives as a discarded value, which is not an object
        // either, so bad JSON gets this answer too.
        if (!body.is_object()) return {400, error("expected a JSON object")};
        const std::string title = body.value("titleId", "");
        const std::string customId = body.value("customId", "");
        if (std::string why = checkTitle(title); !why.empty()) return {400, error(why)};
        if (customId.empty()) return {400, error("customId missing")};
        std::lock_guard lock(mutex_);
        auto player = players_.find(customId);
        if (player == players_.end()) {
            // An unknown customId gets an account only when the client asks for one. After the
            // emplace, player points at the new entry, and both cases go on alike.
            if (!body.value("createAccount", false)) return {404, error("no account for this customId")};
            player = players_.emplace(customId, newId(16)).first;
        }
        // Each login adds a fresh ticket and none is ever removed, so the tickets from a player's
        // earlier logins keep working.
        const std::string ticket = newId(32);
        tickets_[ticket] = player->second;
        return {200, Json{{"playerId", player->second}, {"sessionTicket", ticket}}};
    }

    std::pair<int, Json> titleData(const Json& body, const fs::path& root) {
        if (!body.is_object()) return {400, error("expected a JSON object")};
        if (std::string why = checkTitle(body.value("titleId", "")); !why.empty()) return {400, error(why)};
        {
            // The lock covers just the ticket lookup, so reading the file below does not hold up
            // other logins.
            std::lock_guard lock(mutex_);
            if (!tickets_.count(body.value("sessionTicket", ""))) return {401, error("not logged in")};
        }
        // The file is read anew for each request, so an edit shows without a restart. A file that
        // cannot be opened means "no title data" and gives null with status 200, whereas a file
        // that does not parse gives 500.
        std::ifstream in(root / "title-data.json");
        if (!in) return {200, Json{{"data", nullptr}}};
        std::stringstream text;
        text << in.rdbuf();
        Json data = Json::parse(text.str(), nullptr, false);
        if (data.is_discarded()) return {500, error("title-data.json is not JSON")};
        return {200, Json{{"data", data}}};
    }

private:
    static Json error(const std::string& why) { return Json{{"error", why}}; }
    std::string checkTitle(const std::string& title) const {
        if (title.empty()) return "titleId missing";
        if (!titleId_.empty() && title != titleId_) return "unknown titleId " + title;
        return {};
    }
    // Must be called with mutex_ held, as login does, because each digit advances the shared
    // generator.
    std::string newId(int length) {
        static const char* digits = "0123456789ABCDEF";
        std::string id;
        for (int i = 0; i < length; ++i) id += digits[random_() % 16];
        return id;
    }

    std::string titleId_;
    std::mutex mutex_;
    std::mt19937_64 random_{std::random_device{}()};
    std::map<std::string, std::string> players_;  // custom id -> player id
    std::map<std::string, std::string> tickets_;  // session ticket -> player id
};

std::string contentType(const fs::path& file) {
    const std::string ext = file.extension().string();
    if (ext == ".json") return "application/json";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    return "application/octet-stream";
}

// The file under root that the path names, or nothing when it leaves root or is not a file.
std::optional<fs::path> fileFor(const fs::path& root, const std::string& path) {
    if (path.empty() || path.front() != '/') return std::nullopt;
    std::error_code ec;
    // The leading slash is dropped because joining an absolute path would replace root. Resolving
    // ".." and symbolic links first makes the prefix test below compare real locations: with root
    // /srv/data, "/../x" becomes /srv/x and is refused.
    const fs::path candidate = fs::weakly_canonical(root / path.substr(1), ec);
    if (ec) return std::nullopt;
    // root must already be canonical, as main makes it. The added slash keeps a sibling such as
    // /srv/data2 from matching the prefix /srv/data.
    const std::string r = root.string() + "/";
    if (candidate.string().rfind(r, 0) != 0) return std::nullopt;
    if (!fs::is_regular_file(candidate, ec)) return std::nullopt;
    return candidate;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each request is answered on one of kWorkers threads; a stalled or delayed answer holds its thread
// for as long as it waits. At most kMaxHeldAnswers wait at once, so however many stalls a test or
// a client asks for, normal requests always find a free thread. Held requests past the bound are
// answered at once with 503.
constexpr std::size_t kWorkers = 32;
// Must stay below kWorkers: 32 - 24 leaves 8 threads that held answers cannot take.
constexpr std::size_t kMaxHeldAnswers = 24;

class HeldAnswers {
public:
    // Never waits: with 23 held the next caller gets the last place, and the one after it is
    // refused. Each true must be paired with one release(), or the place is lost until the process
    // ends.
    bool tryHold() {
        std::lock_guard lock(mutex_);
        if (held_ >= kMaxHeldAnswers) return false;
        ++held_;
        return true;
    }
    void release() {
        std::lock_guard lock(mutex_);
        --held_;
    }

private:
    std::mutex mutex_;
    std::size_t held_ = 0;
};

// One counter serves the whole process, since the routes share one thread pool.
HeldAnswers& heldAnswers() {
    static HeldAnswers held;
    return held;
}

// Applies the fault to an answer that would otherwise be (status, body, type).
void answer(httplib::Response& res, const Fault& fault, StopSignal& stop, int status, std::string body,
            const std::string& type) {
    // Waiting comes before the answer is built, and a refused hold returns here without applying
    // the other faults.
    if (fault.stall || fault.delaySeconds > 0) {
        if (!heldAnswers().tryHold()) {
            res.status = 503;
            res.set_content("{\"error\":\"too many stalled or delayed answers at once\"}", "application/json");
            return;
        }
        // A stall takes precedence over a delay. It lasts an hour unless the server stops first,
        // and then ends in a 503 without a body.
        if (fault.stall) stop.waitFor(3600);
        else stop.waitFor(fault.delaySeconds);
        // The place is given back as soon as the wait is over, before the early return for a
        // stall, so both cases release it.
        heldAnswers().release();
        if (fault.stall) {
            res.status = 503;
            return;
        }
    }
    if (fault.location) {
        res.set_header("Location", *fault.location);
        status = 307;
    }
    // Applied after the redirect, so a fault with both a location and status 302 sends 302 with
    // the Location header instead of 307.
    if (fault.status) status = *fault.status;
    std::string ctype = type;
    if (fault.nonJson) {
        body = "<html><body><h1>Not Found</h1></body></html>";
        ctype = "text/html";
    }
    // A given body replaces the HTML page of nonJson, but the text/html type set there stays.
    // Truncation comes last and so cuts whichever body was chosen.
    if (fault.body) body = *fault.body;
    // The size test is needed because resize would otherwise lengthen a short body with zero
    // bytes.
    if (fault.truncate && *fault.truncate < body.size()) body.resize(*fault.truncate);
    res.status = status;
    if (fault.closeMidAnswer) {
        // The provider is called after this function has returned, so the lambda shares ownership
        // of the body instead of referring to the local string.
        auto shared = std::make_shared<std::string>(std::move(body));
        const std::size_t half = shared->size() / 2;
        // The full size is announced but only half is written. For 10 bytes, half is 5: the call
        // at offset 0 writes 5 bytes and returns true, and the call at offset 5 writes nothing and
        // returns false.
        res.set_content_provider(shared->size(), ctype, [shared, half](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset < half) sink.write(shared->data() + offset, half - offset);
            return offset < half;  // false once half is out: the connection is dropped
        });
        return;
    }
    res.set_content(body, ctype);
}

std::optional<Options> parse(int argc, char** argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i on to the value, so the loop does not see it as an option. When the value is
        // missing, the && in the chain below fails and the option falls through to "bad argument".
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        std::optional<std::string> v;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else if (arg == "--root" && (v = value())) {
            o.root = *v;
        } else if (arg == "--port" && (v = value())) {
            try {
                o.port = std::stoi(*v);
            } catch (...) {
                // Text that is not a number is turned into an out-of-range port, so it shares the
                // error message below.
                o.port = -1;
            }
            if (o.port < 0 || o.port > 65535) {
                error = "--port takes 0 to 65535";
                return std::nullopt;
            }
        } else if (arg == "--faults" && (v = value())) {
            o.faults = *v;
        } else if (arg == "--title-id" && (v = value())) {
            o.titleId = *v;
        } else if (arg == "--push-broker" && (v = value())) {
            o.pushBroker = *v;
        } else {
            error = "bad argument " + arg;
            return std::nullopt;
        }
    }
    if (o.root.empty()) {
        error = "--root DIR is needed";
        return std::nullopt;
    }
    return o;
}

}  // namespace
}  // namespace th::devserver

int main(int argc, char** argv) {
    using namespace th::devserver;
    std::string error;
    const auto options = parse(argc, argv, error);
    if (!options) {
        std::cerr << "trailhaul-devserver: " << error << "\n" << kUsage;
        return 2;
    }
    std::error_code ec;
    // Besides finding a missing folder, this gives the canonical form that the prefix test in
    // fileFor depends on.
    const fs::path root = fs::canonical(options->root, ec);
    if (ec || !fs::is_directory(root)) {
        std::cerr << "trailhaul-devserver: no folder " << options->root << "\n";
        return 2;
    }
    // Filled before the server starts and only read afterwards, so the request threads use it
    // without a lock.
    FaultPlan plan;
    if (!options->faults.empty()) {
        if (std::string e = plan.load(options->faults); !e.empty()) {
            std::cerr << "trailhaul-devserver: " << e << "\n";
            return 2;
        }
    }
    // Signals are taken by one thread; the server threads never see them.
    sigset_t signals;
    // The mask must be set before any thread is started, because new threads inherit it; sigwait
    // in the stopper thread also needs these signals blocked.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Without this, writing to a connection that the client has closed could end the whole
    // process.
    signal(SIGPIPE, SIG_IGN);

    // Declaration order matters: engagement, declared last, is destroyed first, and its sender
    // threads still use stop while they are being joined.
    StopSignal stop;
    Backend backend(options->titleId);
    httplib::Server server;
    server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    // One request per connection: a connection kept open would occupy a pool thread while idle.
    server.set_keep_alive_max_count(1);
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::cerr << req.method << " " << req.path << " " << res.status << "\n";
    });
    auto queryOf = [](const httplib::Request& req) {
        std::multimap<std::string, std::string> q(req.params.begin(), req.params.end());
        return q;
    };
    // Before the catch-all file route, which would answer their GET.
    EngagementRoutes engagement({options->pushBroker}, [&](double seconds) {
        // waitFor does not say why it returned, so the flag is read afterwards under its mutex;
        // false tells a push sender to give up.
        stop.waitFor(seconds);
        std::lock_guard lock(stop.mutex);
        return !stop.stopping;
    });
    engagement.install(server);
    server.Get(R"(/.*)", [&](const httplib::Request& req, httplib::Response& res) {
        const Fault fault = plan.forRequest(req.path, queryOf(req));
        const auto file = fileFor(root, req.path);
        if (!file) {
            // A missing file goes through answer() as well, so a fault with a status and a body
            // can serve a path that has no file behind it.
            answer(res, fault, stop, 404, "{\"error\":\"no such file\"}", "application/json");
            return;
        }
        answer(res, fault, stop, 200, readFile(*file), contentType(*file));
    });
    auto backendRoute = [&](auto handler) {
        // handler is copied because it is a parameter of the outer lambda and is gone by the time
        // a request comes; the other captures refer to locals of main.
        return [&, handler](const httplib::Request& req, httplib::Response& res) {
            const Fault fault = plan.forRequest(req.path, queryOf(req));
            const Json body = Json::parse(req.body, nullptr, false);
            // The handler runs before the fault is applied, so a login answered with an injected
            // error has still created its account and ticket.
            const auto [status, reply] = handler(body);
            answer(res, fault, stop, status, reply.dump(), "application/json");
        };
    };
    server.Post("/login", backendRoute([&](const Json& b) { return backend.login(b); }));
    server.Post("/title-data", backendRoute([&](const Json& b) { return backend.titleData(b, root); }));

    int port = options->port;
    if (port == 0) {
        port = server.bind_to_any_port("127.0.0.1");
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        port = -1;
    }
    // Both ways of binding report failure as a port that is not positive, so one check serves
    // them.
    if (port <= 0) {
        std::cerr << "trailhaul-devserver: cannot listen on 127.0.0.1:" << options->port << "\n";
        return 1;
    }
    std::thread stopper([&] {
        int sig = 0;
        sigwait(&signals, &sig);
        // Held answers must be released before the server stops: it waits for its worker threads,
        // and a stalled one could otherwise keep it waiting for up to an hour.
        stop.stop();
        // A signal that comes before the listen loop has started would find nothing to stop,
        // and the loop would then run for ever: wait for it first.
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server.stop();
    });
    // Not joined, because the listen loop can also end without a signal, and the thread would then
    // sit in sigwait for ever.
    stopper.detach();
    // Printed only once the socket is bound, so the port is the real one even when 0 was asked
    // for; endl flushes it to a program reading through a pipe.
    std::cout << "listening on http://127.0.0.1:" << port << std::endl;
    server.listen_after_bind();
    // Needed when the loop ended without a signal: the destructor of engagement joins its senders,
    // which would otherwise sleep until their send times.
    stop.stop();
    return 0;
}
