// The SMTP sender against real servers: one that requires STARTTLS, one that offers none, and
// one that never answers.
#include <gtest/gtest.h>

#include <chrono>

#include "content/engagement/engagement_services.h"
#include "engine/main_thread_queue.h"
#include "platform/operator_settings.h"
#include "platform/smtp_mail_sender.h"
#include "services/rate_scene.h"
#include "services/smtp_peer.h"

namespace th::test {
namespace {

// Mails are sent to peers that accept, refuse or stall, and both the outcome given to the sender
// and what reached the server are checked. Most tests use SmtpMailSender directly with a
// MainThreadQueue of their own, which sendAndWait() must keep draining because the completion
// arrives through it. The last two run a whole game instead, where the frames do that work, to
// show that a silent server ends in a failure within the configured time-out.
MailMessage feedback() {
    return {"feedback@example.test", "feedback@example.test", "Trailhaul Review : 5",
            "No Issues \n Rated stars : 5\n.\nA line that is only a dot stays in the body"};
}

// Drains the queue until the completion comes; returns it.
MailOutcome sendAndWait(SmtpMailSender& sender, MainThreadQueue& queue, int timeoutMs) {
    std::optional<MailOutcome> got;
    sender.send(feedback(), [&](const MailOutcome& o) { got = o; });
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!got && std::chrono::steady_clock::now() < end) {
        queue.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Running out of time is turned into a failed outcome with a text of its own, so callers need
    // no separate case for it.
    return got.value_or(MailOutcome{false, "no completion"});
}

TEST(SmtpMailSender, SubmitsOverStartTlsWithTheCertificateChecked) {
    SmtpPeer peer;
    MainThreadQueue queue;
    SmtpMailSender sender(smtpSettingsFor(peer.port(), peer.caFile()), queue);
    const MailOutcome outcome = sendAndWait(sender, queue, 15000);
    ASSERT_TRUE(outcome.sent) << outcome.error;
    const auto mail = peer.waitForMail(1, 2000);
    ASSERT_EQ(mail.size(), 1u);
    EXPECT_EQ(mail[0].header("Subject"), "Trailhaul Review : 5");
    // The server must hand back the body unchanged, with the lone dot neither doubled nor taken as
    // the end.
    EXPECT_EQ(mail[0].body(), "No Issues \n Rated stars : 5\n.\nA line that is only a dot stays in the body");
    EXPECT_NE(peer.authLog().find("tls=True"), std::string::npos);
}

// Without the test CA the server's certificate is not trusted: no login, no mail.
TEST(SmtpMailSender, UntrustedCertificateFailsBeforeLogin) {
    SmtpPeer peer;
    MainThreadQueue queue;
    SmtpMailSender sender(smtpSettingsFor(peer.port(), ""), queue);
    const MailOutcome outcome = sendAndWait(sender, queue, 15000);
    EXPECT_FALSE(outcome.sent);
    // Tells a real SMTP failure from the "no completion" that sendAndWait() returns when nothing
    // came back.
    EXPECT_NE(outcome.error.find("SMTP"), std::string::npos) << outcome.error;
    EXPECT_TRUE(peer.authLog().empty());
    EXPECT_TRUE(peer.mail().empty());
}

TEST(SmtpMailSender, ServerWithoutStartTlsGetsNoPasswordAndNoMail) {
    SmtpPeer peer(SmtpPeer::Mode::NoStartTls);
    MainThreadQueue queue;
    // The right CA is given here, so the certificate cannot be the reason for the failure; the
    // missing STARTTLS is.
    SmtpMailSender sender(smtpSettingsFor(peer.port(), peer.caFile()), queue);
    const MailOutcome outcome = sendAndWait(sender, queue, 15000);
    EXPECT_FALSE(outcome.sent);
    // The error text may end up in a log, so it must not contain the password.
    EXPECT_EQ(outcome.error.find("wheelspin"), std::string::npos);
    EXPECT_TRUE(peer.authLog().empty()) << peer.authLog();
    EXPECT_TRUE(peer.mail().empty());
}

TEST(SmtpMailSender, NoHostFailsAtOnce) {
    MainThreadQueue queue;
    SmtpSettings settings;
    // No host is set and no peer is started: the fixed error below has to come from the sender
    // itself.
    settings.mailbox = "feedback@example.test";
    SmtpMailSender sender(settings, queue);
    const MailOutcome outcome = sendAndWait(sender, queue, 5000);
    EXPECT_FALSE(outcome.sent);
    EXPECT_EQ(outcome.error, "no SMTP host configured");
}

TEST(SmtpMailSender, HeaderValuesCannotStartNewHeaders) {
    const std::string text = SmtpMailSender::formatMessage(
        {"a@example.test", "a@example.test", "Review\r\nBcc: someone@example.test", "body"});
    EXPECT_EQ(text.find("\r\nBcc:"), std::string::npos);
    // CR and LF each become a blank, so "Bcc:" stays inside the subject line behind two of them.
    EXPECT_NE(text.find("Subject: Review  Bcc: someone@example.test\r\n"), std::string::npos);
}

// A stalled server ends at the client's time-out while the frames go on unhindered.
TEST(SmtpMailSender, StalledServerEndsAtTheTimeOutWhileFramesRun) {
    SmtpPeer peer(SmtpPeer::Mode::Stall);
    RateScene scene;
    scene.smtp = smtpSettingsFor(peer.port(), peer.caFile(), 2);
    GameFixture game(scene.installer());
    // Goes straight to the mail handler, which exists once the fixture has built the scene; the
    // popup plays no part here.
    MailHandler::mee->SendMail("Skipped \n Rated stars : 3");
    const auto start = std::chrono::steady_clock::now();
    std::int64_t frames = 0;
    double worstFrameMs = 0;
    // The 20 seconds only keep a hang from blocking the run; if no failure was logged by then, the
    // ASSERT after the loop reports it.
    while (game.logCount("feedback mail failed") == 0 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        // Timed around the frame alone, so the sleep below does not count towards the worst frame.
        const auto t0 = std::chrono::steady_clock::now();
        game.frames(1);
        worstFrameMs = std::max(worstFrameMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(game.logCount("feedback mail failed"), 1u);
    EXPECT_EQ(game.logCount("success"), 0u);
    // The lower bound shows that the sender really waited for the server and did not fail early
    // for another reason.
    EXPECT_GE(elapsed, 1.9);  // the two-second time-out (game time runs ahead of the clock here)
    EXPECT_LT(elapsed, 12.0);
    // With a 2 ms sleep in each pass, two seconds allow at most about 1000 frames, so 300 leaves
    // room for a slow machine.
    EXPECT_GT(frames, 300);    // the loop ran all the while
    // A frame that blocked on the server would last about as long as the two-second time-out, far
    // above this limit.
    EXPECT_LT(worstFrameMs, 500.0);  // no frame waited on the server
}

// The operator's time-out is honoured as set, a fraction of a second included, not widened to
// the built-in 30 seconds.
TEST(SmtpMailSender, AFractionalTimeOutSettingBoundsTheWait) {
    SmtpPeer peer(SmtpPeer::Mode::Stall);
    GameFixture game([&](Runtime& rt) {
        auto settings = std::make_shared<OperatorSettings>();
        settings->smtpHost = "localhost";
        settings->smtpPort = peer.port();
        settings->feedbackMailbox = "feedback@example.test";
        // Cut to whole seconds this would be 0, so the test notices if the fraction is lost
        // between the operator's settings and the sender.
        settings->smtpTimeout = 0.5;
        rt.services().provide(settings);
        // Builds the services from the operator settings, unlike RateScene, which hands
        // SmtpSettings to the sender directly. The settings are provided first so that they can be
        // found here.
        content::provideEngagementServices(rt, content::EngagementMode::Headless);
    });
    std::optional<MailOutcome> got;
    const auto start = std::chrono::steady_clock::now();
    game.rt().services().find<MailSender>()->send(feedback(), [&](const MailOutcome& o) { got = o; });
    ASSERT_TRUE(pumpUntil(game, [&] { return got.has_value(); }, 10000));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(got->sent);
    // Wide enough for a loaded machine, yet far from the 30 seconds a lost setting would give.
    EXPECT_LT(elapsed, 5.0);
}

}  // namespace
}  // namespace th::test
