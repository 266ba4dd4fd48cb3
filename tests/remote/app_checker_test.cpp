// Gift-install offers on the persistent object: the gift dialog at creation, push offers checked
// half a second later, and the desktop's installed-game test over real desktop entries.
#include <gtest/gtest.h>

#include "remote/app_checker.h"
#include "remote/remote_start.h"

namespace th::test {
namespace {

class GiftOffers : public ::testing::Test {
protected:
    // Installs the packages before the game starts, because the offers object already acts when it
    // is created. A failed ASSERT here leaves just this function; the calling test carries on.
    void begin(const std::vector<std::string>& installed = {}) {
        for (const auto& id : installed) start.install(id);
        start.settings.gameDataUrl = "";
        start.start();
        ASSERT_TRUE(start.reachesMenu());
        ASSERT_TRUE(AppChecker::mee.get()) << "the gift offers outlive the first scene";
    }
    std::string pref(const std::string& key) { return start.game->prefs().getString(key); }
    // Its game exists once start() has run, so pref() and the other uses of start.game must come
    // after that.
    RemoteStart start;
};

TEST_F(GiftOffers, CreationShowsTheGiftDialogWhoseAnswerIsOnlyLogged) {
    // The package is installed and the dialog appears all the same; tests that install nothing
    // also find one dialog after the start.
    begin({"com.trailhaul.hillclimb"});
    ASSERT_EQ(start.dialogs->shown.size(), 1u);
    const auto& gift = *start.dialogs->shown[0];
    EXPECT_EQ(gift.request.title, "Claim Gift");
    EXPECT_EQ(gift.request.message, "Install the app Trailhaul Hill Climb and get reward 1000 Gems");
    EXPECT_EQ(gift.request.yes, "Yes");
    ASSERT_TRUE(gift.handler);
    // The fake records the dialog and waits for no one, so the test gives the answer itself by
    // calling the handler.
    gift.handler(DialogAnswer::Yes);
    EXPECT_EQ(Log::capture().count("Yes button pressed"), 1u);
    // Yes opens no store link and, as the next check shows, stores no install state.
    EXPECT_TRUE(start.links->opened.empty());
    EXPECT_FALSE(start.game->prefs().has("GiftInstall"));
}

TEST_F(GiftOffers, EarlierGiftMarkResetsTheInstallState) {
    start.start();
    start.game->prefs().setString("GiftGame_ex", "yes");
    // The mark is looked at on creation, so it takes a second start. Without an argument, restart
    // keeps the store and the mark with it.
    start.game->restart();
    EXPECT_EQ(pref("GiftInstall"), "nottried");
}

struct OfferCase {
    const char* name;
    // Package, gems and name joined by underscores: "com.example.pushed_50_Cargo Run" splits into
    // three fields.
    std::string offer;
    bool installed;
    std::string state;    // GiftInstallExternal after half a second
    std::string message;  // of the offer dialog; empty: none
};

class PushOffer : public GiftOffers, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(PushOffer, IsCheckedHalfASecondLater) {
    const OfferCase& c = GetParam();
    begin(c.installed ? std::vector<std::string>{"com.example.pushed"} : std::vector<std::string>{});
    AppChecker::mee->crossCheckExternal(c.offer);
    // Stored at once, before the delayed check, and holding the package field alone.
    EXPECT_EQ(pref("Giftpackage"), "com.example.pushed");
    // 0.45 s lies just before the half second and the 0.1 s added below lands at 0.55 s, so the
    // check is pinned between the two.
    start.game->seconds(0.45);
    EXPECT_FALSE(start.game->prefs().has("GiftInstallExternal")) << "not before half a second";
    start.game->seconds(0.1);
    EXPECT_EQ(pref("GiftInstallExternal"), c.state);
    // The gift dialog from creation is the first entry, so an offer dialog is the second, at index
    // 1. An offer with two fields has no name to show: its state is stored, but no dialog follows.
    ASSERT_EQ(start.dialogs->shown.size(), c.message.empty() ? 1u : 2u);
    if (!c.message.empty()) {
        EXPECT_EQ(start.dialogs->shown[1]->request.title, "Claim the offer");
        EXPECT_EQ(start.dialogs->shown[1]->request.message, c.message);
        EXPECT_FALSE(start.dialogs->shown[1]->handler) << "the answer is not observed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PushOffer,
    ::testing::Values(
        OfferCase{"Installed", "com.example.pushed_50_Cargo Run", true, "done", ""},
        OfferCase{"NotInstalled", "com.example.pushed_50_Cargo Run", false, "nottried",
                  "Install the app Cargo Run and get reward 50 Gems"},
        OfferCase{"FewerThanThreeFields", "com.example.pushed_50", false, "nottried", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GiftOffers, CheckOfAnExternalOfferWithGemsRecordsWithoutADialog) {
    begin();
    // Started by routine name and not through crossCheckExternal. This path stores the whole offer
    // text instead of the package alone, and records "notdone" where the other records "nottried".
    AppChecker::mee->startRoutine("CheckAppinstalledExternal", Arg(std::string("com.example.pushed_20_Name")));
    start.game->seconds(1.6);
    EXPECT_EQ(pref("GiftpackageExternal"), "com.example.pushed_20_Name");
    EXPECT_EQ(pref("GiftInstallExternal"), "notdone");
    // Still just the gift dialog from creation.
    EXPECT_EQ(start.dialogs->shown.size(), 1u);
}

struct EntryCase {
    const char* name;
    std::string id;
    std::string entry;  // desktop entry text; empty: no file
    bool installed;
};

class DesktopEntries : public ::testing::TestWithParam<EntryCase> {};

TEST_P(DesktopEntries, CountOnlyLaunchableVisibleEntries) {
    // Both data folders point to empty temporary ones, so applications installed on the test
    // machine cannot affect the result.
    TempDir home, system;
    ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    ::setenv("XDG_DATA_DIRS", system.path().c_str(), 1);
    std::filesystem::create_directories(system.path() / "applications");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // lookup.
    if (!GetParam().entry.empty())
        std::ofstream(system.file("applications/" + GetParam().id + ".desktop")) << GetParam().entry;
    // A launchable entry one level above applications. The id "../secret" would lead to it if it
    // were simply joined into a path, so the expected false depends on this file being present.
    std::ofstream(system.file("secret.desktop")) << "[Desktop Entry]\nExec=x\n";
    DesktopEntryPackages packages;
    std::string error;
    // The result has three states: true and false are finished checks, and an empty optional is a
    // failed one, explained in error.
    EXPECT_EQ(packages.isInstalled(GetParam().id, &error), std::optional<bool>(GetParam().installed)) << error;
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_DATA_DIRS");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopEntries,
    ::testing::Values(
        EntryCase{"Launchable", "org.example.Game", "[Desktop Entry]\nType=Application\nExec=game %U\n", true},
        EntryCase{"DBusActivatable", "org.example.Game", "[Desktop Entry]\nDBusActivatable=true\n", true},
        EntryCase{"NoDisplay", "org.example.Game", "[Desktop Entry]\nExec=game\nNoDisplay=true\n", false},
        EntryCase{"Hidden", "org.example.Game", "[Desktop Entry]\nExec=game\nHidden=true\n", false},
        EntryCase{"NoLauncher", "org.example.Service", "[Desktop Entry]\nType=Application\nName=Service\n", false},
        EntryCase{"ExecInAnotherGroup", "org.example.Game", "[Desktop Entry]\nName=G\n[Desktop Action New]\nExec=g\n", false},
        EntryCase{"Missing", "org.example.Game", "", false},
        EntryCase{"PathOutsideTheFolder", "../secret", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DesktopEntriesRead, UnreadableEntryIsAFailedCheck) {
    TempDir home;
    ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    // A folder bearing the entry's name: the path exists but cannot be read as a file, even by a
    // user whom permission bits would not stop.
    std::filesystem::create_directories(home.path() / "applications" / "org.example.Game.desktop");
    DesktopEntryPackages packages;
    std::string error;
    // Must not come back as false, which would report the game as not installed when the check
    // could not be made.
    EXPECT_EQ(packages.isInstalled("org.example.Game", &error), std::nullopt);
    EXPECT_FALSE(error.empty());
    ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace th::test
