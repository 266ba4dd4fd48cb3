// Web requests against the dev server on loopback: answers of any status, transport errors with
// their reasons, time-outs and size caps, and the address policy.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>

#include <stb/stb_image_write.h>

#include <vector>

#include "engine/online_module.h"
#include "engine/picture_download.h"
#include "engine/runtime.h"
#include "engine/web_request.h"
#include "platform/blocking_http_post.h"
#include "remote/dev_server.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

class WebRequestTest : public ::testing::Test {
protected:
    WebRequestTest() {
        std::ofstream(dir.file("doc.json")) << R"({"a":[{"mkey":"x","mvalues":"y"}]})";
        std::ofstream(dir.file("big.bin")) << std::string((1u << 20) + 1, 'x');
    }
    // Runs frames (real time passes between them) until the request completes.
    std::shared_ptr<WebRequest> wait(std::shared_ptr<WebRequest> r, double maxSeconds = 20) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
        while (!r->isDone() && std::chrono::steady_clock::now() < until) {
            runtime.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(r->isDone());
        return r;
    }
    TempDir dir;
    DevServer server{dir.path().string()};
    Runtime runtime{PrefsStore::inMemory()};
};

TEST_F(WebRequestTest, AnswerCompletesOnTheMainThreadAtTheNextFrame) {
    auto r = runtime.web().get(server.url("/doc.json"));
    // The completion is posted to the main-thread queue: never done before a frame drains it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(r->isDone());
    const auto done = wait(r);
    EXPECT_FALSE(done->transportError()) << done->error();
    EXPECT_EQ(done->status(), 200);
    EXPECT_EQ(done->body(), R"({"a":[{"mkey":"x","mvalues":"y"}]})");
}

TEST_F(WebRequestTest, HttpErrorStatusWithHtmlIsAnAnswerNotATransportError) {
    const auto done = wait(runtime.web().get(server.url("/missing.json?nonJson=1")));
    EXPECT_FALSE(done->transportError());
    EXPECT_EQ(done->status(), 404);
    EXPECT_NE(done->body().find("<html>"), std::string::npos);
}

struct TransportCase {
    const char* name;
    const char* path;     // on the dev server; empty: the address itself is in url
    const char* url;
    const char* reason;   // part of the error text
};

class WebTransportError : public WebRequestTest, public ::testing::WithParamInterface<TransportCase> {};

TEST_P(WebTransportError, EndsWithItsReason) {
    runtime.web().setTimeouts({1.0, 1.5});
    const TransportCase& c = GetParam();
    const std::string url = *c.path ? server.url(c.path) : std::string(c.url);
    const auto start = std::chrono::steady_clock::now();
    const auto done = wait(runtime.web().get(url));
    EXPECT_TRUE(done->transportError());
    EXPECT_NE(done->error().find(c.reason), std::string::npos) << done->error();
    EXPECT_EQ(done->body(), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebTransportError,
    ::testing::Values(
        TransportCase{"NoAddress", "", "", "no address configured"},
        TransportCase{"PlainHttpOffLoopback", "", "http://example.org/game.json", "only to loopback"},
        TransportCase{"OtherScheme", "", "file:///etc/passwd", "scheme file"},
        TransportCase{"StalledServer", "/doc.json?stall=1", "", "timed out"},
        TransportCase{"ClosedMidAnswer", "/doc.json?close=1", "", ""},
        TransportCase{"BodyOverTheCap", "/big.bin", "", "larger than 1048576 bytes"},
        TransportCase{"NothingListening", "", "http://127.0.0.1:1/game.json", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebRequestTest, PicturesHaveTheLargerCap) {
    const auto done = wait(runtime.web().get(server.url("/big.bin"), WebBodyLimit::Picture));
    EXPECT_FALSE(done->transportError()) << done->error();
    EXPECT_EQ(done->body().size(), (1u << 20) + 1);
}

// A small file can declare a picture far larger than the body cap (a blank 30000x30000 PNG
// compresses to a few MiB and decodes to 3.6 GB): past 4096 pixels a side it is no picture.
TEST_F(WebRequestTest, PictureWiderThanTheDecodeLimitIsThePlaceholder) {
    auto writePng = [&](const std::string& name, int width) {
        const std::vector<unsigned char> pixels(std::size_t(width) * 4, 200);
        std::ofstream out(dir.file(name), std::ios::binary);
        stbi_write_png_to_func(
            [](void* to, void* data, int size) { static_cast<std::ofstream*>(to)->write(static_cast<char*>(data), size); },
            &out, width, 1, 4, pixels.data(), width * 4);
    };
    writePng("wide.png", 4097);
    writePng("edge.png", 4096);
    const auto wide = downloadPicture(runtime, server.url("/wide.png"));
    const auto edge = downloadPicture(runtime, server.url("/edge.png"));
    wait(wide);
    wait(edge);
    EXPECT_FALSE(wide->decoded());
    EXPECT_EQ(wide->texture(), placeholderTexture());
    EXPECT_NE(wide->failure().find("4097x1"), std::string::npos) << wide->failure();
    ASSERT_TRUE(edge->decoded()) << edge->failure();
    EXPECT_EQ(edge->texture()->width, 4096);
}

// A time-out far below a millisecond would round to 0, which libcurl takes as "no time-out": it is
// held to the 0.1 s minimum instead, so a stalled server still ends the request.
TEST_F(WebRequestTest, TinyTimeOutStillEndsAStalledRequest) {
    runtime.web().setTimeouts({0.0004, 0.0004});
    const auto began = std::chrono::steady_clock::now();
    const auto done = wait(runtime.web().get(server.url("/doc.json?stall=1")), 5);
    EXPECT_TRUE(done->transportError());
    EXPECT_NE(done->error().find("timed out"), std::string::npos) << done->error();
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3));
}

// The same rule for the posts the queues send from their own threads, and their address rule.
TEST_F(WebRequestTest, BlockingPostSaturatesItsTimeOutAndKeepsTheAddressRule) {
    std::atomic<bool> abort{false};
    // A safety net only: should the time-out be off, the post ends here instead of hanging.
    std::thread safety([&] {
        std::this_thread::sleep_for(std::chrono::seconds(4));
        abort = true;
    });
    const auto began = std::chrono::steady_clock::now();
    const BlockingPostReply stalled =
        blockingHttpPost(server.url("/login?stall=1"), "application/json", "{}", 0.0004, abort, false);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3)) << stalled.error;
    EXPECT_NE(stalled.error.find("imeout"), std::string::npos) << stalled.error;
    abort = true;
    safety.join();
    std::atomic<bool> never{false};
    for (const char* url : {"http://127.example.net/analytics", "http://example.org/push"}) {
        const BlockingPostReply refused = blockingHttpPost(url, "application/json", "{}", 1, never, false);
        EXPECT_NE(refused.error.find("only to loopback"), std::string::npos) << url << ": " << refused.error;
    }
}

// A POST carries a session ticket or the device's id: a redirect to another origin is not
// followed (libcurl would re-send the body there); one within the origin is.
TEST_F(WebRequestTest, PostFollowsRedirectsOnlyWithinItsOrigin) {
    TempDir otherRoot;
    DevServer other(otherRoot.path().string());
    const std::string body = R"({"titleId":"T1","customId":"a1","createAccount":true})";
    const auto away = wait(runtime.web().post(server.url("/login?location=" + other.url("/login")), body, "application/json"));
    EXPECT_TRUE(away->transportError());
    EXPECT_NE(away->error().find("not sent on to another origin"), std::string::npos) << away->error();
    const auto within = wait(runtime.web().post(server.url("/login?location=/login"), body, "application/json"));
    EXPECT_FALSE(within->transportError()) << within->error();
    EXPECT_EQ(within->status(), 200);
    EXPECT_NE(within->body().find("sessionTicket"), std::string::npos) << within->body();
    // A GET keeps following redirects (hosted scripts answer through one), to https only.
    const auto get = wait(runtime.web().get(server.url("/missing?location=" + other.url("/x"))));
    EXPECT_TRUE(get->transportError()) << "plain http is no redirect target";
}

// The address rule is read twice: at once on the caller's thread without libcurl, and by the online
// module with libcurl's parser right before the transfer. The two agree on what is allowed; an
// address either refuses is never contacted.
TEST(WebAddressRule, BothReadingsAllowAndRefuseTheSameAddresses) {
    const OnlineApi* online = loadOnlineModule();
    ASSERT_NE(online, nullptr) << onlineModuleFailure();
    struct Case {
        const char* url;
        bool allowed;
    };
    for (const Case& c : {Case{"https://example.org/game.json", true}, Case{"HTTPS://Example.org:8443/a?b=c#d", true},
                          Case{"http://127.0.0.1:8080/doc.json", true}, Case{"http://localhost/x", true},
                          Case{"http://[::1]:9000/", true}, Case{"http://user:pw@127.0.0.1/", true},
                          Case{"HTTP://127.0.0.1", true}, Case{"http://example.org/", false},
                          Case{"http://127.example.net/", false}, Case{"http://127.0.0.1.example.net/", false},
                          Case{"http://127.0.0.1@example.org/", false}, Case{"http://example.org#@127.0.0.1/", false},
                          Case{"http://example.org?@127.0.0.1/", false}, Case{"http://10.0.0.5/", false},
                          Case{"ftp://127.0.0.1/x", false}, Case{"file:///etc/passwd", false},
                          Case{"example.org/x", false}, Case{"https://", false}, Case{"", false}}) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(webAddressRefusal(c.url).empty(), c.allowed) << webAddressRefusal(c.url);
        EXPECT_EQ(online->addressRefusal(c.url).empty(), c.allowed) << online->addressRefusal(c.url);
    }
}

// Requests held by stalls never take every worker of the dev server: a normal GET is answered.
TEST_F(WebRequestTest, TwentyStalledRequestsLeaveTheDevServerServing) {
    std::vector<int> held;
    for (int i = 0; i < 20; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(std::uint16_t(server.port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        const std::string request = "GET /doc.json?stall=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        ASSERT_EQ(::write(fd, request.data(), request.size()), ssize_t(request.size()));
        held.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // every stall has reached a worker
    runtime.web().setTimeouts({2, 3});
    const auto done = wait(runtime.web().get(server.url("/doc.json")), 10);
    EXPECT_FALSE(done->transportError()) << done->error();
    EXPECT_EQ(done->status(), 200);
    for (int fd : held) ::close(fd);
}

TEST_F(WebRequestTest, PostSendsItsBody) {
    const auto done = wait(runtime.web().post(
        server.url("/login"), R"({"titleId":"T1","customId":"a1","createAccount":true})", "application/json"));
    EXPECT_EQ(done->status(), 200);
    EXPECT_NE(done->body().find("sessionTicket"), std::string::npos) << done->body();
}

}  // namespace
}  // namespace th::test

namespace th::test {
namespace {

// The dev server's faults from a plan file, and query parameters laid over them.
TEST(DevServerFaults, PlanFileAndQueryShapeTheAnswer) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "served");
    std::ofstream(dir.file("served/doc.json")) << R"({"a":[{"mkey":"x","mvalues":"y"}]})";
    std::ofstream(dir.file("faults.json")) << R"({"/doc.json":{"status":503,"truncate":5},"/slow.json":{"delay":0.3}})";
    std::ofstream(dir.file("served/slow.json")) << "[]";
    DevServer server(dir.file("served"), dir.file("faults.json"));
    Runtime runtime(PrefsStore::inMemory());
    auto wait = [&](std::shared_ptr<WebRequest> r) {
        while (!r->isDone()) {
            runtime.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return r;
    };
    auto planned = wait(runtime.web().get(server.url("/doc.json")));
    EXPECT_EQ(planned->status(), 503);
    EXPECT_EQ(planned->body(), R"({"a":)");
    auto overridden = wait(runtime.web().get(server.url("/doc.json?status=200&body=ok")));
    EXPECT_EQ(overridden->status(), 200);
    EXPECT_EQ(overridden->body(), "ok");
    const auto began = std::chrono::steady_clock::now();
    auto slow = wait(runtime.web().get(server.url("/slow.json")));
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(300));
    EXPECT_EQ(slow->body(), "[]");
    auto outside = wait(runtime.web().get(server.url("/%2e%2e/faults.json")));
    EXPECT_NE(outside->status(), 200) << "nothing outside the served folder";
}

}  // namespace
}  // namespace th::test
