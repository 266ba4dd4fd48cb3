// Toasts and native dialogs: the desktop overlay's queue, the toast bridge, and the dialog
// queue's one answer per dialog.
#include <gtest/gtest.h>

#include "engine/runtime.h"
#include "platform/dialog_service.h"
#include "platform/link_opener.h"
#include "platform/toast_service.h"
#include "services/my_toast.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

// The overlay has no clock of its own: the caller passes the time to onScreen(), and a toast's two
// seconds begin when that call first returns it, not when show() queued it. Here "first" starts at
// 10.0 and gives way to "second" at 12.0, which ends at 14.0.
TEST(ToastOverlayTest, ShowsQueuedToastsInOrderEachForItsTime) {
    ToastOverlay overlay;
    EXPECT_FALSE(overlay.onScreen(0));
    overlay.show("first");
    overlay.show("second");
    EXPECT_EQ(overlay.onScreen(10.0), "first");
    EXPECT_EQ(overlay.onScreen(11.9), "first");
    EXPECT_EQ(overlay.onScreen(12.0), "second");
    EXPECT_EQ(overlay.onScreen(13.9), "second");
    EXPECT_FALSE(overlay.onScreen(14.0));
    // A renderer that looked away for long still shows each toast for its own time.
    overlay.show("third");
    overlay.show("fourth");
    EXPECT_EQ(overlay.onScreen(100.0), "third");
    // By 150.0 "third" is long over, but "fourth" was not seen until now. It therefore runs from
    // 150.0 to 152.0 and not from 102.0.
    EXPECT_EQ(overlay.onScreen(150.0), "fourth");
    EXPECT_EQ(overlay.onScreen(151.9), "fourth");
    EXPECT_FALSE(overlay.onScreen(152.0));
    EXPECT_EQ(overlay.shown(), (std::vector<std::string>{"first", "second", "third", "fourth"}));
}

class MyToastTest : public ::testing::Test {
protected:
    GameFixture fx{[](Runtime&) { registerTypes<MyToast>(); }};
    // Adds the toast component and runs one frame, after which MyToast::mee points to it. Call it
    // before using the static show(), and once per test, because every call creates another
    // object.
    MyToast& bridge() {
        SceneObject& object = fx.rt().createObject("Toast");
        MyToast& toast = object.add<MyToast>();
        fx.frames(1);
        return toast;
    }
};

TEST_F(MyToastTest, WithoutAToastFacilityARequestDoesNothing) {
    MyToast& toast = bridge();
    EXPECT_EQ(MyToast::mee.get(), &toast);
    MyToast::show("Coins Rewarded");
    EXPECT_EQ(toast.toastString, "");
    // With no ToastService provided the request ends early: it neither stores its text nor logs a
    // line, and it must not crash.
    EXPECT_EQ(fx.logCount("Running on UI thread"), 0u);
}

TEST_F(MyToastTest, TwoToastsInOneFrameKeepTheirOwnTexts) {
    auto overlay = std::make_shared<ToastOverlay>();
    fx.rt().services().provide<ToastService>(overlay);
    MyToast& toast = bridge();
    MyToast::show("Reward Ad Done Coins_reward");
    MyToast::show("Coins Rewarded");
    // The field holds only the latest request, while the overlay below still has both texts. Each
    // request must therefore pass on its own text when it is made; reading the field later would
    // show the second text twice.
    EXPECT_EQ(toast.toastString, "Coins Rewarded");
    EXPECT_NE(toast.currentActivity, nullptr);
    EXPECT_EQ(fx.logCount("Running on UI thread"), 2u);
    EXPECT_EQ(overlay->onScreen(0), "Reward Ad Done Coins_reward");
    EXPECT_EQ(overlay->onScreen(ToastOverlay::kShortSeconds), "Coins Rewarded");
}

TEST_F(MyToastTest, OpenSceneLoadsTheNamedScene) {
    fx.rt().addScene("Other", 5, [](Runtime& rt) { rt.createObject("Marker"); });
    bridge().OpenScene("Other");
    // The scene change happens during the next frame, not inside OpenScene.
    fx.frames(1);
    EXPECT_EQ(fx.rt().sceneName(), "Other");
}

TEST(DialogQueueTest, EachDialogIsAnsweredOnceOldestFirst) {
    RecordingLinkOpener links;
    // The queue keeps a pointer to the link opener, so links is declared first and destroyed last.
    DialogQueue dialogs(&links);
    std::vector<std::string> answers;
    auto first = dialogs.show("Gift", "Install it?");
    first->setWebAddress("https://example.org/gift");
    first->onComplete([&](DialogAnswer a) { answers.push_back(a == DialogAnswer::Yes ? "gift yes" : "gift no"); });
    auto second = dialogs.show(DialogRequest{"Quit", "Leave now?", "Leave", "Stay"});
    second->onComplete([&](DialogAnswer a) { answers.push_back(a == DialogAnswer::Yes ? "quit yes" : "quit no"); });

    ASSERT_EQ(dialogs.open().size(), 2u);
    // The short form of show() fills in the button labels itself, while a DialogRequest carries
    // its own.
    EXPECT_EQ(dialogs.open()[0].request.yes, "Yes");
    EXPECT_EQ(dialogs.open()[1].request.no, "Stay");
    EXPECT_TRUE(dialogs.answerOldest(DialogAnswer::Yes));
    EXPECT_EQ(links.opened, (std::vector<std::string>{"https://example.org/gift"}));
    // Answering the gift dialog removed it, so the quit dialog has moved from index 1 to 0. Its id
    // is copied because the entry disappears once it is answered, and the id is needed again for
    // the second attempt.
    const auto quitId = dialogs.open()[0].id;
    EXPECT_TRUE(dialogs.answer(quitId, DialogAnswer::No));
    // Answered dialogs are released: a second answer is not reported.
    EXPECT_FALSE(dialogs.answer(quitId, DialogAnswer::Yes));
    EXPECT_FALSE(dialogs.answerOldest(DialogAnswer::Yes));
    EXPECT_EQ(answers, (std::vector<std::string>{"gift yes", "quit no"}));
    // The count is still one: neither answering the quit dialog nor the refused repeat opened a
    // link.
    EXPECT_EQ(links.opened.size(), 1u);
}

TEST(DialogQueueTest, YesWithoutAWebAddressOnlyReports) {
    RecordingLinkOpener links;
    DialogQueue dialogs(&links);
    int yes = 0;
    // The returned handle is dropped at the end of this statement, yet the answer still arrives,
    // so the queue itself keeps an open dialog alive.
    dialogs.show("Title", "Message")->onComplete([&](DialogAnswer a) { yes += a == DialogAnswer::Yes; });
    EXPECT_TRUE(dialogs.answerOldest(DialogAnswer::Yes));
    EXPECT_EQ(yes, 1);
    EXPECT_TRUE(links.opened.empty());
}

}  // namespace
}  // namespace th::test
