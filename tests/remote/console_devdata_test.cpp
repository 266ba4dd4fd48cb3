// The example data set of assets/devdata played in the console against the dev server, as the
// README shows it: the promotion from the common document, its picture, and the store link.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "remote/dev_server.h"
#include "support/file_text.h"
#include "support/game_fixture.h"
#include "support/program_run.h"

namespace th::test {
namespace {

// The data set with its fixed port replaced by the test server's.
void copyDevData(const TempDir& to, int port) {
    const std::string from = std::string(TRAILHAUL_SOURCE_DIR) + "/assets/devdata/";
    for (const char* name : {"game.json", "common.json", "title-data.json", "settings.json", "promo.png"}) {
        std::string text = readFile(from + name);
        for (std::size_t at; (at = text.find("127.0.0.1:8765")) != std::string::npos;)
            text.replace(at, 14, "127.0.0.1:" + std::to_string(port));
        std::ofstream(to.file(name), std::ios::binary) << text;
    }
}

TEST(ConsoleDevData, PromotionFromTheCommonDocumentOpensTheStorePage) {
    TempDir served, dir;
    DevServer server(served.path().string(), {}, "TH7");
    copyDevData(served, server.port());
    std::ofstream(dir.file("script.txt")) << "wait 1\n"
                                              "active Splash/Promotion\n"
                                              "text Splash/Promotion/Title\n"
                                              "get AdData showads\n"
                                              "press Splash/Promotion/Store\n"
                                              "frames 1\n"
                                              "scene\n"
                                              "links\n";
    const ProgramRun run = runProgram(TRAILHAUL_CONSOLE_BIN, dir,
                                      {"--store", dir.file("s.sqlite"), "--settings", served.file("settings.json"),
                                       dir.file("script.txt")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output,
              "ok\ntrue\n\"Trailhaul Hill Climb\"\nstring \"yes\"\nok\nok\nMenu\n[\"market://details?id=com.trailhaul.hillclimb\"]\n");
}

}  // namespace
}  // namespace th::test
