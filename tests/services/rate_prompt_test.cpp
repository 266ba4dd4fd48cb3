// The rating prompt and its feedback mail, against a real SMTP server with STARTTLS on loopback.
#include <gtest/gtest.h>

#include "services/rate_scene.h"
#include "services/smtp_peer.h"

namespace th::test {
namespace {

// Each test presses the popup's buttons by scene path, lets game time pass, and then checks what
// came of it: opened links, the stored "rated" value, the recorded last mail and the mails the
// peer received. The constructor needs the peer running first, because its port and CA file go
// into the scene from which the installer builds the game. A mail leaves only after a delay in
// game time, so tests that expect one call settle() to run frames until the success lines are
// logged, and only then ask the peer.
class RatePromptTest : public ::testing::Test {
protected:
    RatePromptTest() {
        // The installer reads these settings when it runs, so they must be filled in before the
        // GameFixture is made.
        scene_.smtp = smtpSettingsFor(peer_.port(), peer_.caFile());
        game_ = std::make_unique<GameFixture>(scene_.installer());
        game_->prefs().setString("rated", "false");
        successes0_ = game_->logCount("success");
    }

    void open() { game_->get("Canvas/Rating/Popup").setActive(true); }
    // The index counts from zero and the rating from one: star(3) is a rating of 4.
    void star(int i) { game_->press("Canvas/Rating/Popup/Stars/Star" + std::to_string(i)); }
    void submit() { game_->press("Canvas/Rating/Popup/Stars/Submit"); }
    void close() { game_->press("Canvas/Rating/Popup/Close"); }
    // Lets the one-second wait pass and the server's verdict come back.
    void settle(std::size_t successes) {
        // The number is a total since the fixture was built, not since the last call: a test that
        // called settle(1) for its first mail calls settle(2) for the second. A failed ASSERT
        // leaves only this helper, and the test body goes on.
        ASSERT_TRUE(pumpUntil(*game_, [&] { return game_->logCount("success") >= successes0_ + successes; }, 15000));
    }
    Color starColor(int i) {
        return game_->get("Canvas/Rating/Popup/Stars/Star" + std::to_string(i)).get<Image>()->color;
    }

    // Members are destroyed in reverse order, so the game goes first, while the scene its
    // installer points to and the server its sender talks to still exist.
    SmtpPeer peer_;
    RateScene scene_;
    std::unique_ptr<GameFixture> game_;
    std::size_t successes0_ = 0;
};

TEST_F(RatePromptTest, CloseBeforeAnyStarSendsNothingAndStoresNothing) {
    const std::string before = game_->prefs().dumpJson();
    open();
    close();
    // Three seconds is well past the one-second wait, so a mail wrongly started by the close would
    // have gone out by now.
    game_->seconds(3);
    EXPECT_FALSE(game_->active("Canvas/Rating/Popup"));
    EXPECT_EQ(game_->prefs().dumpJson(), before);
    EXPECT_TRUE(scene_.links->opened.empty());
    EXPECT_FALSE(MailHandler::lastMail.has_value());
    EXPECT_TRUE(peer_.waitForMail(1, 300).empty());
}

TEST_F(RatePromptTest, FiveThenTwoStarsIsALowRatingAndTheCloseReportsTwo) {
    open();
    star(4);
    star(1);
    // The later, lower choice replaces the earlier one: after star(1) indices 0 and 1 are white,
    // and 2 to 4 are grey again.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(starColor(i), i <= 1 ? RateManager::kWhite : RateManager::kGrey) << i;
    EXPECT_EQ(RateManager::RateCountt, 2);
    submit();
    // A low rating hides the stars but keeps the popup open. The report is sent by the close that
    // follows, which is why its body says "Skipped".
    EXPECT_FALSE(game_->active("Canvas/Rating/Popup/Stars"));
    EXPECT_TRUE(game_->active("Canvas/Rating/Popup"));
    EXPECT_TRUE(scene_.links->opened.empty());
    EXPECT_EQ(game_->prefs().getString("rated"), "false");
    close();
    settle(1);
    const auto mail = peer_.waitForMail(1, 5000);
    ASSERT_EQ(mail.size(), 1u);
    EXPECT_EQ(mail[0].mailFrom, "feedback@example.test");
    EXPECT_EQ(mail[0].rcptTo, std::vector<std::string>{"feedback@example.test"});
    EXPECT_EQ(mail[0].header("From"), "feedback@example.test");
    EXPECT_EQ(mail[0].header("To"), "feedback@example.test");
    EXPECT_EQ(mail[0].header("Subject"), "Trailhaul Review : 2");
    EXPECT_EQ(mail[0].body(), "Skipped \n Rated stars : 2");
    // Logged in only after the upgrade, and the password is in no log line.
    EXPECT_NE(peer_.authLog().find("feedback@example.test tls=True"), std::string::npos) << peer_.authLog();
    // This is the password smtpSettingsFor() puts in the settings.
    EXPECT_EQ(game_->logCount("wheelspin"), 0u);
}

// 4 is the lowest high rating; 3 is not.
TEST_F(RatePromptTest, FourStarsOpensTheStorePageStoresRatedAndMailsThreeDoesNot) {
    open();
    star(2);
    submit();
    EXPECT_TRUE(scene_.links->opened.empty());
    EXPECT_EQ(game_->prefs().getString("rated"), "false");
    close();
    open();
    // Shows the stars by hand after the low rating hid them, so this test does not depend on the
    // reopening doing it.
    game_->get("Canvas/Rating/Popup/Stars").setActive(true);
    star(3);
    submit();
    EXPECT_EQ(scene_.links->opened, std::vector<std::string>{"market://details?id=com.trailhaul.offroad"});
    EXPECT_EQ(game_->prefs().getString("rated"), "true");
    EXPECT_FALSE(game_->active("Canvas/Rating/Popup"));
    // Two mails are due: one from closing after three stars, one from submitting four.
    settle(2);
    const auto mail = peer_.waitForMail(2, 5000);
    ASSERT_EQ(mail.size(), 2u);
    // Only the body is compared for the first mail. Its subject is composed later, when the count
    // may already be 4.
    EXPECT_EQ(mail[0].body(), "Skipped \n Rated stars : 3");
    EXPECT_EQ(mail[1].header("Subject"), "Trailhaul Review : 4");
    EXPECT_EQ(mail[1].body(), "No Issues \n Rated stars : 4");
}

TEST_F(RatePromptTest, NoSkipReportAfterAHighRating) {
    open();
    star(4);
    submit();
    settle(1);
    open();
    close();
    game_->seconds(2);
    // Asks for two mails so that a late second one has 500 ms to show up; the one from the high
    // rating must stay alone.
    EXPECT_EQ(peer_.waitForMail(2, 500).size(), 1u);
}

// The subject is composed a second after the button; a choice in between shows there.
TEST_F(RatePromptTest, SubjectCarriesTheCountAtComposingTime) {
    open();
    star(1);
    close();
    open();
    // The close has already fixed the body at 2 stars. This press raises the count to 4 before the
    // second is over, so the one mail carries both numbers.
    star(3);
    settle(1);
    const auto mail = peer_.waitForMail(1, 5000);
    ASSERT_EQ(mail.size(), 1u);
    EXPECT_EQ(mail[0].header("Subject"), "Trailhaul Review : 4");
    EXPECT_EQ(mail[0].body(), "Skipped \n Rated stars : 2");
}

TEST_F(RatePromptTest, ReopenedAndClosedWithoutANewChoiceReportsTheEarlierCount) {
    open();
    star(0);
    close();
    // The first mail must be through before the second close, so that mail[1] is surely the later
    // report.
    settle(1);
    open();
    close();
    settle(2);
    const auto mail = peer_.waitForMail(2, 5000);
    ASSERT_EQ(mail.size(), 2u);
    EXPECT_EQ(mail[1].body(), "Skipped \n Rated stars : 1");
}

// After a low rating hid the stars, the next opening of the popup can be answered again.
TEST_F(RatePromptTest, ReopenedAfterALowRatingShowsTheStarsAgain) {
    open();
    star(1);
    submit();
    EXPECT_FALSE(game_->active("Canvas/Rating/Popup/Stars"));
    close();
    open();
    EXPECT_TRUE(game_->active("Canvas/Rating/Popup/Stars"));
    star(4);
    submit();
    // The low rating opened no link, so the single entry comes from the five stars.
    EXPECT_EQ(scene_.links->opened.size(), 1u);
    EXPECT_EQ(game_->prefs().getString("rated"), "true");
}

// `mail last` and the server see the same subject: a line break in the product name cannot start
// a header of its own, and the record shows the blank the sender wrote in its place.
TEST(RatePromptMail, TheRecordedSubjectIsTheOneSent) {
    SmtpPeer peer;
    RateScene scene;
    scene.smtp = smtpSettingsFor(peer.port(), peer.caFile());
    // The name must be set before the game is built, so this test makes its own peer and scene
    // instead of using the fixture.
    scene.productName = "Trail\r\nBcc: other@example.test\x01";
    GameFixture game(scene.installer());
    game.prefs().setString("rated", "false");
    game.get("Canvas/Rating/Popup").setActive(true);
    game.press("Canvas/Rating/Popup/Stars/Star1");
    game.press("Canvas/Rating/Popup/Close");
    ASSERT_TRUE(pumpUntil(game, [&] { return game.logCount("success") >= 1; }, 15000));
    const auto mail = peer.waitForMail(1, 5000);
    ASSERT_EQ(mail.size(), 1u);
    ASSERT_TRUE(MailHandler::lastMail.has_value());
    // Each control character becomes one blank: CR and LF give the two before "Bcc:", and \x01
    // plus the ordinary blank before "Review" give the two after the address.
    EXPECT_EQ(MailHandler::lastMail->subject, "Trail  Bcc: other@example.test  Review : 2");
    EXPECT_EQ(mail[0].header("Subject"), MailHandler::lastMail->subject);
    // The address in the product name must not become an envelope recipient either.
    EXPECT_EQ(mail[0].rcptTo, std::vector<std::string>{"feedback@example.test"});
}

TEST_F(RatePromptTest, TimeScaleZeroHoldsTheMail) {
    open();
    star(2);
    close();
    // The wait before sending runs on scaled time, so at scale 0 three seconds of frames do not
    // bring it nearer its end. Back at 1 it finishes and the mail goes out.
    game_->rt().clock().setTimeScale(0);
    game_->seconds(3);
    EXPECT_FALSE(MailHandler::lastMail.has_value());
    EXPECT_TRUE(peer_.waitForMail(1, 200).empty());
    game_->rt().clock().setTimeScale(1);
    settle(1);
    EXPECT_EQ(peer_.waitForMail(1, 5000).size(), 1u);
}

}  // namespace
}  // namespace th::test
