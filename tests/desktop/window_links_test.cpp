// The window game opens the links the game asks for on the desktop: web addresses as they are,
// store links as the desktop's store page, every other scheme refused; the console's record
// keeps what the game asked for either way.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "desktop/window_game.h"
#include "desktop/x_server.h"

namespace th::test {
namespace {

struct LinkCase {
    const char* name;
    const char* asked;   // the privacy link the game is given
    const char* opened;  // what the system's opener receives; "" for nothing
};

class WindowLinks : public ::testing::TestWithParam<LinkCase> {};

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_P(WindowLinks, ThePrivacyButtonHandsItsLinkToTheSystemsOpener) {
    ASSERT_TRUE(testDisplay().ready()) << testDisplay().error();
    const LinkCase& c = GetParam();
    TempDir dir;
    // A stand-in for xdg-open that writes down each argument it is started with.
    const std::filesystem::path bin = dir.file("bin");
    std::filesystem::create_directories(bin);
    const std::string opened = dir.file("opened.txt");
    {
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened << "'\n";
    }
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    WindowRun r = runWindowScript(dir, dir.file("store.sqlite"),
                                  {"advance 0.5", "dialog no", std::string("set AdData policylink \"") + c.asked + "\"",
                                   "press Menu/MapBar/Privacy",
                                   std::string("expect \"[\\\"") + c.asked + "\\\"]\" links", "advance 0.5"},
                                  {"PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin")});
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    EXPECT_EQ(r.run.output.find("error:"), std::string::npos) << r.run.output;
    if (*c.opened == '\0') {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(std::filesystem::exists(opened)) << readAll(opened);
        return;
    }
    // The opener runs beside the game; give it a moment to write.
    for (int i = 0; i < 50 && readAll(opened).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(readAll(opened), std::string(c.opened) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowLinks,
                         ::testing::Values(LinkCase{"Web", "https://example.org/privacy", "https://example.org/privacy"},
                                           LinkCase{"Store", "market://details?id=com.example.game",
                                                    "appstream://com.example.game"},
                                           LinkCase{"OtherScheme", "file:///etc/passwd", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace th::test
