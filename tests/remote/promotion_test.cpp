// The way into the menu through the promotion: the common document, the picture from the dev
// server, the panel, its two buttons and the store links they open.
#include <gtest/gtest.h>

#include "ads/ad_data.h"
#include "engine/widgets.h"
#include "remote/game_promotion.h"
#include "remote/json_reader.h"
#include "remote/remote_start.h"

namespace th::test {
namespace {

std::string doc(const std::string& entries) { return "{\"gamedata\":[" + entries + "]}"; }
// The quotes around the value are added here, so every value is sent as a JSON string: "null" is
// the four-letter text, not a JSON null. Nothing is escaped, so a value must not contain quotes or
// backslashes.
std::string entry(const std::string& key, const std::string& value) {
    return "{\"mkey\":\"" + key + "\",\"mvalues\":\"" + value + "\"}";
}

// Serves a game document asking for the promotion, with these further entries.
void promotionWanted(RemoteStart& start, const std::string& more, const std::string& common) {
    // The picture is always put on the server, but it is used only if an externalimage entry
    // points to it.
    start.serveDevData("promo.png");
    // The further entries follow the first one directly, so they are either empty or begin with a
    // comma. The common document, in contrast, is given as a complete body.
    start.serve("game.json", doc(entry("needMenuAd", "yes") + more));
    start.serve("common.json", common);
}

// False when the panel is switched off, itself or through a parent, and also when it is not found,
// as after the first scene has gone. It can therefore be polled from the first frame on.
bool panelShown(RemoteStart& start) {
    SceneObject* panel = start.rt().findPath("Splash/Promotion");
    return panel && panel->activeInHierarchy();
}

// The game document gives "null" as the game to promote, which leaves the place open for the
// common document. The isinSale entry is a known key of the game document, sent here to show that
// the common document cannot set it.
TEST(Promotion, CommonDocumentFillsTheOpenPromotionAndThePictureIsShown) {
    RemoteStart start;
    promotionWanted(start, "," + entry("showexternalad", "null") + "," + entry("infomsg", "Try it"),
                    "[[" + entry("showexternalad", "com.example.one") + "," + entry("showexternalad2", "com.example.two") +
                        "," + entry("externalimage", start.server->url("/promo.png")) + "," +
                        entry("addtitle", "Hill Climb") + "," + entry("isinSale", "yes") + "]]");
    start.start();
    ASSERT_TRUE(start.runUntil([&] { return panelShown(start); }));
    EXPECT_EQ(AdData::MenuAdUrl, "com.example.one");
    EXPECT_EQ(AdData::MenuAd2Url, "com.example.two");
    EXPECT_EQ(AdData::addtitle, "Hill Climb");
    EXPECT_EQ(AdData::isinSale, "false") << "only the four promotion keys of the common document count";
    EXPECT_FALSE(start.rt().findPath("Splash/Logo")->activeSelf());
    EXPECT_EQ(start.rt().findPath("Splash/Promotion/Title")->get<Text>()->text, "Hill Climb");
    EXPECT_EQ(start.rt().findPath("Splash/Promotion/Info")->get<Text>()->text, "Try it");
    // The picture as decoded from the PNG, a sprite over all of it with its pivot bottom-left.
    const Image* picture = start.rt().findPath("Splash/Promotion/Picture")->get<Image>();
    // The picture is checked before the lines below read its texture and size.
    ASSERT_TRUE(picture->picture);
    // The panel shows the very sprite kept in the configuration, not a second one made from the
    // same picture.
    EXPECT_EQ(picture->picture, AdData::MenuAd_Image);
    EXPECT_EQ(picture->picture->texture->width, 64);
    EXPECT_EQ(picture->picture->texture->height, 32);
    EXPECT_FLOAT_EQ(picture->picture->width, 64);
    EXPECT_FLOAT_EQ(picture->picture->height, 32);
    EXPECT_FLOAT_EQ(picture->picture->pivotX, 0);
    EXPECT_FLOAT_EQ(picture->picture->pivotY, 0);
    EXPECT_EQ(start.rt().sceneName(), "FirstScene") << "the panel waits for the player";

    // The button does two things: it opens the store page of the first promoted game and lets the
    // start-up go on to the menu. The whole list of links is compared, so a second link would fail
    // the test.
    start.game->press("Splash/Promotion/Store");
    ASSERT_TRUE(start.reachesMenu());
    EXPECT_EQ(start.links->opened, std::vector<std::string>{"market://details?id=com.example.one"});
}

// The common document is read but has no showexternalad, so the text "null" stays and even ends up
// in the store link as the id.
TEST(Promotion, CommonDocumentWithoutTheKeyLeavesNull) {
    RemoteStart start;
    promotionWanted(start, "," + entry("showexternalad", "null") + "," + entry("externalimage", "/nowhere.png"),
                    "[[" + entry("addtitle", "T") + "]]");
    start.start();
    ASSERT_TRUE(start.runUntil([&] { return panelShown(start); }));
    EXPECT_EQ(AdData::MenuAdUrl, "null");
    EXPECT_EQ(start.game->get("Splash").get<GamePromotion>()->menuadUrl(), "market://details?id=null");
    // A picture that cannot be fetched is the engine's placeholder.
    EXPECT_EQ(AdData::MenuAd_Image->texture, placeholderTexture());
}

// The game document names a game itself, so the common document must change neither the name nor
// the picture. other.png is not served; the width of 64 is that of promo.png.
TEST(Promotion, NamedGameKeepsItsEntriesAndThePictureOfTheGameDocument) {
    RemoteStart start;
    promotionWanted(start,
                    "," + entry("showexternalad", "com.example.own") + "," +
                        entry("externalimage", start.server->url("/promo.png")),
                    "[[" + entry("showexternalad", "com.example.common") + "," +
                        entry("externalimage", start.server->url("/other.png")) + "]]");
    start.start();
    ASSERT_TRUE(start.runUntil([&] { return panelShown(start); }));
    EXPECT_EQ(AdData::MenuAdUrl, "com.example.own");
    EXPECT_EQ(AdData::MenuAd_Image->texture->width, 64) << "the game document's picture";
}

struct CloseCase {
    const char* name;
    // The text of the forceOpen entry in the game document, "yes" or "no".
    const char* forceOpen;
    std::vector<std::string> installed;
    // Every link that closing the panel opens, in order; empty when none is expected.
    std::vector<std::string> opened;
};

class PromotionClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(PromotionClose, OpensAStorePageOnlyUnderForceOpenForAMissingGame) {
    RemoteStart start;
    // The games are installed before the start, so they are in place by the time the Close button
    // asks for them.
    for (const auto& id : GetParam().installed) start.install(id);
    promotionWanted(start,
                    "," + entry("forceOpen", GetParam().forceOpen) + "," + entry("showexternalad", "com.example.one") +
                        "," + entry("showexternalad2", "com.example.two") + "," +
                        entry("externalimage", start.server->url("/promo.png")),
                    "[]");
    start.start();
    ASSERT_TRUE(start.runUntil([&] { return panelShown(start); }));
    start.game->press("Splash/Promotion/Close");
    ASSERT_TRUE(start.reachesMenu());
    EXPECT_EQ(start.links->opened, GetParam().opened);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PromotionClose,
    ::testing::Values(CloseCase{"FirstMissing", "yes", {}, {"market://details?id=com.example.one"}},
                      CloseCase{"SecondMissing", "yes", {"com.example.one"}, {"market://details?id=com.example.two"}},
                      CloseCase{"BothInstalled", "yes", {"com.example.one", "com.example.two"}, {}},
                      CloseCase{"NotForced", "no", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Without an address for the game document no entry can ask for the promotion, so the default, not
// wanted, decides. The log must say so exactly once, and no store link may be opened on the way to
// the menu.
TEST(Promotion, NotWantedAfterATransportErrorGoesStraightToTheMenu) {
    RemoteStart start;
    start.settings.gameDataUrl = "";
    start.start();
    ASSERT_TRUE(start.reachesMenu());
    EXPECT_EQ(Log::capture().count("##  w ---- Menu Ad False"), 1u);
    EXPECT_TRUE(start.links->opened.empty());
}

}  // namespace
}  // namespace th::test
