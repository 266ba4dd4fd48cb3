// A console session on the lab scene set with a temporary store, and a runner for tables of
// command lines and the exact lines they must print.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/console_session.h"
#include "lab_scene.h"
#include "support/game_fixture.h"

namespace th::test {

struct Step {
    std::string line;
    std::string printed;
};

class LabConsole : public ::testing::Test {
protected:
    void SetUp() override {
        session = std::make_unique<console::ConsoleSession>(dir.file("prefs.sqlite"), installLab);
        ASSERT_EQ(session->execute("scene load Lab"), "ok");
    }

    void run(const std::vector<Step>& steps) {
        for (const Step& step : steps) EXPECT_EQ(session->execute(step.line), step.printed) << step.line;
    }

    TempDir dir;
    std::unique_ptr<console::ConsoleSession> session;
};

}  // namespace th::test
