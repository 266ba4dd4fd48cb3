// restart is a new process on the same store; quit commits the store.
#include "engine/input.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "lab_console.h"

namespace th::test {
namespace {

using ConsoleRestart = LabConsole;

TEST_F(ConsoleRestart, KeepsTheStoreAndResetsStaticsAndTheRuntime) {
    run({
        {"prefs set-int lab.bonus 10", "ok"},
        {"set Probe motto calm", "ok"},
        {"timescale 0", "ok"},
        {"input key down E", "ok"},
        {"get Probe launches", "int 2"},
        {"restart", "ok"},
        // Completed before the answer: build index 0 is up, statics are back to their defaults.
        {"scene", "Boot"},
        {"get Probe launches", "int 0"},
        {"get Probe motto", "string \"steady\""},
        {"get Probe instance", "none"},
        {"timescale", "1"},
        {"prefs get lab.bonus", "int 10"},
        {"scene load Lab", "ok"},
        {"get Probe score", "int 15"},
        {"get Probe launches", "int 2"},
        {"active @Probe.instance", "true"},
    });
    EXPECT_FALSE(session->runtime().input().key("E"));
}

TEST_F(ConsoleRestart, QuitCommitsTheStoreBeforeItAnswers) {
    run({
        {"prefs set-string lab.rated yes", "ok"},
        {"prefs set-float lab.volume 0.25", "ok"},
        {"quit", "ok"},
    });
    EXPECT_TRUE(session->ended());
    // Another connection to the file sees everything, with no frame having ended since.
    auto store = PrefsStore::open(dir.file("prefs.sqlite"));
    EXPECT_EQ(store->getString("lab.rated"), "yes");
    EXPECT_EQ(store->getFloat("lab.volume"), 0.25f);
}

}  // namespace
}  // namespace th::test
