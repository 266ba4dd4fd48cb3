// The order of one frame, and the before-first-frame call of each behaviour life.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/physics.h"
#include "engine/prefs_store.h"
#include "recording_behaviour.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

class RecordingPhysics : public PhysicsBackend {
   public:
    explicit RecordingPhysics(Journal& journal) : journal_(journal) {}
    void step(float) override { journal_.push_back("physics"); }

   private:
    Journal& journal_;
};

Routine nextFrameThenEndOfFrame(Journal& journal) {
    co_await nextFrame();
    journal.push_back("routine");
    co_await EndOfFrame{};
    journal.push_back("eof");
}

// Whether the committed store file holds key (read straight from the file, not the store).
bool onDisk(const std::string& path, const std::string& key) {
    sqlite3* db = nullptr;
    bool found = false;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT 1 FROM prefs WHERE key = ?1", -1, &stmt, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            found = sqlite3_step(stmt) == SQLITE_ROW;
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return found;
}

TEST(Lifecycle, OneFrameRunsItsElevenStepsInOrder) {
    Journal j;
    GameFixture fx([&](Runtime& rt) {
        rt.addScene("Old", 0, [&](Runtime& r) {
            r.setPhysics(std::make_unique<RecordingPhysics>(j));
            probeObject(r, j, "p");
            auto& mover = r.createObject("mover");
            mover.add<RigidBody>().setKinematic(true);
            Collider::sphere(mover, 1.0f);
            mover.add<Probe>(j, "mover");
            auto& zone = r.createObject("zone");
            Collider::box(zone, {2, 2, 2}, true);
            zone.add<Probe>(j, "zone");
        });
        rt.addScene("New", 1, [&](Runtime& r) {
            j.push_back("build");
            probeObject(r, j, "new");
            r.prefs().setInt("built", 1);
        });
    });
    Runtime& rt = fx.rt();
    rt.clock().setFixedStep(secondsToNanos(0.01));  // one physics step in the first frame
    auto& p = *rt.findPath("p")->get<Probe>();
    p.on("update", [&] {
        p.object().destroy();
        rt.loadScene("New");
    });
    p.on("destroy", [&] { rt.prefs().setInt("destroyed", 1); });
    p.invoke("Mark", 0.0f);
    p.startRoutine(nextFrameThenEndOfFrame(j));
    rt.mainThread().post([&] { j.push_back("queue"); });
    rt.setRenderHook([&] { j.push_back("render"); });
    j.clear();

    rt.frame();

    // Of the trigger pair only the contact is of interest here.
    Journal seen;
    for (const auto& e : j)
        if ((e.rfind("mover.", 0) != 0 && e.rfind("zone.", 0) != 0) ||
            e.find(".trigger") != std::string::npos)
            seen.push_back(e);
    // clang-format off
    const Journal expected = {
        "queue",                                      // 1. main-thread queue
        "p.start",                                    // 2. before first frame
        "p.fixed", "physics",                         // 3. physics-step calls, back end,
        "mover.trigger:zone", "zone.trigger:mover",   //    trigger contacts
        "p.update",                                   // 4. every frame
        "p.mark", "routine",                          // 5. delayed calls, then routines
        "p.late",                                     // 6. late every frame
        "p.gui", "render",                            // 7. interface, rendering
        "eof",                                        // 8. end-of-frame routines
        "p.disable", "p.destroy",                     // 9. destruction
        "build", "new.create", "new.enable",          // 10. scene load
    };
    // clang-format on
    EXPECT_EQ(seen, expected);

    // 11. The store hand-off comes last: writes from steps 9 and 10 are already with the writer.
    rt.prefs().waitIdle();
    EXPECT_TRUE(onDisk(fx.storePath(), "destroyed"));
    EXPECT_TRUE(onDisk(fx.storePath(), "built"));
}

TEST(Lifecycle, BeforeFirstFrameCallComesOncePerLifeInCreationOrder) {
    Journal j;
    GameFixture fx({}, false);
    Runtime& rt = fx.rt();
    // a is created first but enabled after b.
    auto& objectA = rt.createObject("a");
    objectA.setActive(false);
    auto& a = objectA.add<Probe>(j, "a");
    a.setEnabled(false);
    objectA.setActive(true);
    probeObject(rt, j, "b");
    a.setEnabled(true);
    j.clear();

    fx.frames(1);
    EXPECT_EQ(only(j, "a.start").size() + only(j, "b.start").size(), 2u);
    Journal starts;
    for (const auto& e : j)
        if (e.find(".start") != std::string::npos) starts.push_back(e);
    EXPECT_EQ(starts, (Journal{"a.start", "b.start"}));

    // Neither re-enabling nor re-activating gives a second one.
    a.setEnabled(false);
    a.setEnabled(true);
    objectA.setActive(false);
    objectA.setActive(true);
    fx.frames(2);
    EXPECT_EQ(only(j, "a.start").size(), 1u);
}

// Where in a frame a new object is made: it gets its creation and enable calls at once, but its
// before-first-frame call, and with it any per-frame call, waits for the next frame.
struct MadeDuring {
    const char* moment;
};

class MadeDuringFrame : public ::testing::TestWithParam<MadeDuring> {};

TEST_P(MadeDuringFrame, StartsNextFrame) {
    Journal j;
    GameFixture fx({}, false);
    Runtime& rt = fx.rt();
    rt.clock().setFixedStep(secondsToNanos(0.01));  // a physics step in every frame
    auto& maker = probeObject(rt, j, "maker");
    bool made = false;
    auto make = [&] {
        if (made) return;
        made = true;
        probeObject(rt, j, "new");
    };
    const std::string moment = GetParam().moment;
    if (moment == "delayed") {
        maker.on("start", [&] { maker.invoke("Mark", 0.0f); });
        maker.on("mark", make);
    } else {
        maker.on(moment, make);
    }
    for (int frame = 0; frame < 3; ++frame) {
        j.push_back("frame");
        fx.frames(1);
    }
    Journal life;
    for (const auto& e : j)
        if (e == "frame" || e.rfind("new.", 0) == 0) life.push_back(e);
    // Drop the frames before the object existed.
    while (!life.empty() && life.front() == "frame") life.erase(life.begin());
    ASSERT_GE(life.size(), 4u) << moment;
    EXPECT_EQ(life[0], "new.create") << moment;
    EXPECT_EQ(life[1], "new.enable") << moment;
    EXPECT_EQ(life[2], "frame") << moment;
    EXPECT_EQ(life[3], "new.start") << moment;
}

INSTANTIATE_TEST_SUITE_P(Moments, MadeDuringFrame,
                         ::testing::Values(MadeDuring{"start"}, MadeDuring{"fixed"}, MadeDuring{"update"},
                                           MadeDuring{"delayed"}, MadeDuring{"late"}, MadeDuring{"gui"}),
                         [](const auto& info) { return std::string(info.param.moment); });

}  // namespace
}  // namespace th::test
