// What the engagement services cost the frame: queueing one analytics event on the main thread,
// and frame times of the real game while a feedback mail waits on a server that never answers.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "content/engagement/engagement_services.h"
#include "content/game_content.h"
#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "platform/mobile_analytics.h"
#include "platform/operator_settings.h"
#include "services/mail_handler.h"

namespace th {
namespace {

// Returns a path in a folder named after the process id, so benchmark processes running side by
// side do not share files. The file itself is not created. The folder is made again on each call,
// which lets later callers work after BM_FramesWhileMailStalls has removed it.
std::string tempFile(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / ("trailhaul-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// One event through the mobile client as the game logs it: name, one parameter, the user's
// properties and id. The queue's worker writes the file meanwhile.
void BM_AnalyticsLogEventOnMainThread(benchmark::State& state) {
    // Declared before the queue that is built on it, so it is destroyed after it.
    MainThreadQueue mainThread;
    AnalyticsQueueSettings settings;
    settings.path = tempFile("bench.analytics-mobile.sqlite");
    settings.channel = "mobile";
    settings.maxQueued = 1'000'000'000;
    auto queue = std::make_shared<AnalyticsQueue>(settings, mainThread);
    QueuedMobileAnalytics client(queue);
    client.setAnalyticsCollectionEnabled(true);
    client.setUserProperty(MobileAnalytics::kSignUpMethodProperty, "Android app");
    client.setUserId("Trailhaul_Android");
    // Built once outside the loop, so that only the logEvent call is measured and not the making
    // of its parameters.
    const EventParams params{{"network", "unityads"}};
    for (auto _ : state) client.logEvent("ad_shown", params);
    state.SetItemsProcessed(state.iterations());
    queue.reset();
    std::error_code ignored;
    std::filesystem::remove(settings.path, ignored);
}
BENCHMARK(BM_AnalyticsLogEventOnMainThread);

// Accepts connections into its backlog and never says a word: an SMTP server that stalls.
struct StalledServer {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    StalledServer() {
        // The port stays zero, so the kernel picks a free one at bind, and getsockname then reads
        // back which. Nothing calls accept: the kernel completes the connection from the listen
        // backlog, and the client waits for a greeting that never comes.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd, 8);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~StalledServer() { ::close(fd); }
};

// Takes its values by copy, so the sort leaves the caller's frame order alone. v must not be
// empty. The index is p times the size, held to the last element: with 600 values, p = 0.5 gives
// index 300, and p = 1 would give 600 and is held to 599.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// Counts values strictly above the limit; one equal to it is not counted.
std::size_t over(const std::vector<double>& v, double limit) {
    return std::size_t(std::count_if(v.begin(), v.end(), [&](double x) { return x > limit; }));
}

// Frames of the game (its content and services; 0: the menu, 1: level 1 with the truck driving)
// before and while a feedback mail waits out a two-second client time-out on a stalled server.
void BM_FramesWhileMailStalls(benchmark::State& state) {
    StalledServer server;
    for (auto _ : state) {
        auto settings = std::make_shared<OperatorSettings>();
        settings->feedbackMailbox = "feedback@example.test";
        settings->smtpHost = "127.0.0.1";
        settings->smtpPort = server.port;
        settings->smtpPassword = "wheelspin";
        settings->smtpTimeout = 2;
        Runtime rt(PrefsStore::open(tempFile("bench-mail.sqlite")));
        rt.services().provide(settings);
        content::installGame(rt);
        content::provideEngagementServices(rt, content::EngagementMode::Headless);
        rt.loadScene(0);
        rt.finishFrameNow();
        rt.runFrames(120);  // into the menu, start-up work done
        if (state.range(0) == 1) {
            rt.prefs().setInt("LevelID", 1);
            rt.loadScene("MainLevel");
            rt.finishFrameNow();
            rt.input().setAxis("Vertical", 1.0f);  // throttle: the truck drives
            rt.runFrames(60);
        }
        // Checks until before each frame and times rt.frame() alone, in milliseconds. The 500 µs
        // sleep comes after the sample is taken, so it spaces the frames out without counting in
        // them.
        auto timeFrames = [&](auto until) {
            std::vector<double> ms;
            while (!until()) {
                const auto t0 = std::chrono::steady_clock::now();
                rt.frame();
                ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            return ms;
        };
        int n = 0;
        // The counter rises on each check, so the 601st check ends the loop after exactly 600
        // frames.
        const std::vector<double> before = timeFrames([&] { return ++n > 600; });
        // The captured log may already hold failures from an earlier run, such as the menu case
        // before the level case. The second timing therefore waits for the count to grow past this
        // value, not merely to be above zero.
        const std::size_t failures = Log::capture().count("feedback mail failed");
        // Called between the two timings, so time spent inside SendMail itself is in neither set
        // of frames.
        MailHandler::mee->SendMail("Skipped \n Rated stars : 3");
        const std::vector<double> during = timeFrames([&] { return Log::capture().count("feedback mail failed") > failures; });
        // The median before the mail is the yardstick for both over_2x counters, so a general
        // slowdown during the stall shows up instead of raising its own limit.
        const double median = percentile(before, 0.5);
        state.counters["frames_during_mail"] = double(during.size());
        state.counters["median_us_before"] = 1000 * median;
        state.counters["median_us_during"] = 1000 * percentile(during, 0.5);
        state.counters["p99_us_during"] = 1000 * percentile(during, 0.99);
        state.counters["worst_us_before"] = 1000 * *std::max_element(before.begin(), before.end());
        state.counters["worst_us_during"] = 1000 * *std::max_element(during.begin(), during.end());
        state.counters["over_2x_median_before"] = double(over(before, 2 * median));
        state.counters["over_2x_median_during"] = double(over(during, 2 * median));
        rt.shutdown();
    }
    // The name x serves only to reach the parent folder, which is removed with all it holds.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(tempFile("x")).parent_path(), ignored);
}
BENCHMARK(BM_FramesWhileMailStalls)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace th

#include <mosquitto.h>
#include <signal.h>
#include <sys/wait.h>

#include <fstream>

#include "platform/mqtt_push_client.h"

namespace th {
namespace {

// A mosquitto broker on a free loopback port, for as long as the benchmark runs.
class Broker {
public:
    Broker() {
        port_ = freePort();
        const std::string conf = tempFile("bench-broker.conf");
        // The temporary stream is closed at the end of this statement, so the configuration is
        // complete on disk before the broker is started.
        std::ofstream(conf) << "listener " << port_ << " 127.0.0.1\nallow_anonymous true\npersistence false\n";
        pid_ = ::fork();
        // The child becomes the broker. If exec fails, _exit ends it at once without running the
        // exit handlers it inherited from the benchmark.
        if (pid_ == 0) {
            ::execl("/usr/sbin/mosquitto", "mosquitto", "-c", conf.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Gives the broker time to read its configuration and start listening before the first
        // client connects.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // Waiting after the signal reaps the child, so no zombie stays behind.
    ~Broker() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    int port() const { return port_; }

private:
    // Binds port 0 to have the kernel choose a number, reads it, and closes the socket so that the
    // broker can bind that port itself.
    static int freePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        ::close(fd);
        return ntohs(a.sin_port);
    }
    int port_ = 0;
    pid_t pid_ = -1;
};

// Frames of a game whose push client receives, for 2 s, 1 MiB messages (refused on the MQTT
// thread) and notifications of 60 KiB (parsed there, delivered to the main thread): the worst
// single frame. Arg 0: only 1 MiB messages; 1: only 60 KiB notifications.
void BM_FramesWhileLargePushMessagesArrive(benchmark::State& state) {
    Log::setStderr(false);
    Broker broker;
    // The body alone is 1048576 characters; with the 11 around it the message is slightly over 1
    // MiB.
    const std::string huge = R"({"body":")" + std::string(1 << 20, 'x') + R"("})";
    std::string large = R"({"body":"b","additionalData":{"list":[)";
    // Appends 28-character entries, with a comma before all but the first, until the text reaches
    // 61440 bytes. That takes 2118 entries, and the closing brackets bring it to 61462 bytes.
    for (int i = 0; large.size() < 60 * 1024; ++i) large += (i ? "," : "") + std::string(R"({"k":"vvvvvvvv","n":[1,2,3]})");
    large += "]}}";
    const std::string& message = state.range(0) == 0 ? huge : large;
    std::vector<double> frames;
    int delivered = 0;
    for (auto _ : state) {
        Runtime rt(PrefsStore::inMemory());
        MqttPushSettings settings{"127.0.0.1:" + std::to_string(broker.port()), "", "bench-device"};
        // Declared after the runtime whose main-thread queue it is given, so it is destroyed
        // first.
        MqttPushClient client(settings, rt.mainThread(), nullptr);
        PushHandlers handlers;
        handlers.received = [&](const PushNotification&) { ++delivered; };
        client.init("bench-app", handlers);
        // Publishing must wait for the subscription: messages go out unretained at QoS 0, so the
        // broker would not keep earlier ones for this client.
        while (!client.state().subscribed) {
            rt.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        mosquitto* sender = mosquitto_new(nullptr, true, nullptr);
        mosquitto_connect(sender, "127.0.0.1", broker.port(), 30);
        mosquitto_loop_start(sender);
        // Atomic because the publisher thread reads it while this thread clears it.
        std::atomic<bool> sending{true};
        std::thread publisher([&] {
            while (sending) {
                mosquitto_publish(sender, nullptr, client.topic().c_str(), int(message.size()), message.data(), 0, false);
                // Limits the publisher to about 50 messages a second, so at most around 100 in the
                // two seconds.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < until) {
            const auto began = std::chrono::steady_clock::now();
            rt.frame();
            frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        // The order matters: the publisher thread uses sender, so it is stopped and joined before
        // the client's network loop ends and sender is destroyed.
        sending = false;
        publisher.join();
        // true forces the network thread to stop, since no disconnect was made first.
        mosquitto_loop_stop(sender, true);
        mosquitto_destroy(sender);
    }
    // Once sorted, the middle element is the median and the last the worst frame. The samples are
    // in seconds, hence the factors 1e6 and 1e3 below.
    std::sort(frames.begin(), frames.end());
    state.counters["frames"] = double(frames.size());
    state.counters["delivered"] = delivered;
    state.counters["median_us"] = frames[frames.size() / 2] * 1e6;
    state.counters["worst_ms"] = frames.back() * 1e3;
}
BENCHMARK(BM_FramesWhileLargePushMessagesArrive)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace th
