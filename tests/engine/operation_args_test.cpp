// Operations of several arguments, operations and fields declared on a base class, read-only
// fields, and the frame-start hooks that run before the main-thread queue is drained.
#include <gtest/gtest.h>

#include "engine/describe.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

class PanelBase : public Behaviour {
public:
    void Open(float delay, const std::string& page) {
        lastDelay = delay;
        lastPage = page;
    }
    int opened = 0;
    float lastDelay = -1;
    std::string lastPage = "none";
};

class Panel : public PanelBase {
    TH_BEHAVIOUR(Panel)
public:
    static void describe(TypeBuilder<Panel>& b) {
        b.op("Open", &PanelBase::Open)
            .field("opened", &PanelBase::opened)
            .readOnlyField("summary", [](const Panel& p) { return "page " + p.lastPage; });
    }
};

TEST(OperationArgs, SeveralArgumentsInOrderOrTheFirstWithDefaults) {
    GameFixture fx({}, false);
    Panel& panel = fx.rt().createObject("P").add<Panel>();
    const OperationInfo* op = panel.typeInfo()->operation("Open");
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->args, (std::vector<ArgKind>{ArgKind::Float, ArgKind::String}));
    const std::vector<Arg> args = {0.5f, std::string("LS")};
    op->invokeAll(panel, args);
    EXPECT_FLOAT_EQ(panel.lastDelay, 0.5f);
    EXPECT_EQ(panel.lastPage, "LS");
    op->invoke(panel, 2.0f);  // a delayed call or a button passes one argument
    EXPECT_FLOAT_EQ(panel.lastDelay, 2.0f);
    EXPECT_EQ(panel.lastPage, "");
    const FieldInfo* summary = panel.typeInfo()->field("summary");
    EXPECT_EQ(summary->read(&panel, 0).text, "page ");
    EXPECT_EQ(summary->write(&panel, 0, "x"), "this field is read-only");
    EXPECT_EQ(panel.typeInfo()->field("opened")->write(&panel, 0, "3"), "");
    EXPECT_EQ(panel.opened, 3);
}

TEST(FrameStartHook, RunsAfterTheClockAndBeforeTheDrain) {
    GameFixture fx({}, false);
    std::vector<std::string> order;
    Nanos seen = -1;
    fx.rt().addFrameStartHook([&] {
        seen = fx.rt().clock().unscaledNow();
        // What the hook posts is run by this very frame's drain.
        fx.rt().mainThread().post([&] { order.push_back("posted"); });
        order.push_back("hook");
    });
    fx.frames(1);
    EXPECT_EQ(seen, fx.rt().clock().unscaledNow());
    EXPECT_EQ(order, (std::vector<std::string>{"hook", "posted"}));
}

}  // namespace
}  // namespace th::test
