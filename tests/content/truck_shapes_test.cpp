// assets/truck_shapes.json: the game's file gives every truck of the catalogue its own shape, and
// bad data is refused with the member named while the other trucks keep theirs.
#include "content/look/truck_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "kit/json_fields.h"
#include "kit/truck_catalog.h"

namespace th::test {
namespace {

using content::look::MaterialSlot;
using content::look::parseTruckShapes;

// Both files are read from the source tree and parsed, then walked side by side by index, so a
// shape belongs to a truck by its position in the array and the name only confirms it.
TEST(TruckShapesTest, TheGamesFileShapesEveryTruckOfTheCatalogue) {
    std::string error;
    const auto text = kit::readTextFile(TRAILHAUL_SOURCE_DIR "/assets/truck_shapes.json", &error);
    ASSERT_TRUE(text) << error;
    const auto file = parseTruckShapes(*text, &error);
    ASSERT_TRUE(file) << error;
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(file->errors.empty()) << file->errors.front();
    const auto catalog = kit::readTextFile(TRAILHAUL_SOURCE_DIR "/assets/trucks.json", &error);
    ASSERT_TRUE(catalog) << error;
    const auto trucks = parseTruckCatalog(*catalog, &error);
    ASSERT_TRUE(trucks) << error;
    // The loop uses one index for both lists, so unequal lengths have to stop the test here.
    ASSERT_EQ(file->trucks.size(), trucks->trucks.size());
    for (std::size_t n = 0; n < file->trucks.size(); ++n) {
        // A refused truck leaves an empty entry, which must not be dereferenced below.
        ASSERT_TRUE(file->trucks[n]) << "truck " << n;
        const auto& shape = *file->trucks[n];
        EXPECT_EQ(shape.name, trucks->trucks[n].name) << "the same order as the catalogue";
        // Painted, with head and tail lamps, rolling on a wheel with a tyre.
        std::set<MaterialSlot> slots;
        // Only the body's parts are collected, so a lamp or paint slot used on the wheel alone
        // would not count.
        for (const auto& p : shape.parts) slots.insert(p.slot);
        for (MaterialSlot needed : {MaterialSlot::Paint, MaterialSlot::Headlight, MaterialSlot::Taillight})
            EXPECT_TRUE(slots.count(needed)) << shape.name << " lacks slot " << int(needed);
        EXPECT_TRUE(std::any_of(shape.wheel.begin(), shape.wheel.end(), [](const auto& p) {
            return p.part.kind == MeshPart::Tyre;
        })) << shape.name;
    }
}

// One truck on one wheel, with `part` as its only part.
std::string oneTruck(const std::string& part, const std::string& truck = "") {
    // The text in truck goes in front of "parts" and so must end with a comma. A "wheel" given
    // there comes after the default "w" as a second member of that name, and the "none" case
    // relies on the later one being used.
    return R"({"wheels": {"w": [{"part": "tyre", "material": "tyre"}]}, "trucks": [{"name": "T", "wheel": "w", )" +
           truck + R"("parts": [)" + part + "]}]}";
}

// A fault inside one truck does not fail the parse: the file comes back with that truck's entry
// empty and a single error that gives the path to the member.
TEST(TruckShapesTest, BadEntriesAreRefusedWithTheMemberNamed) {
    struct Case {
        std::string json;
        const char* error;
    };
    // 161 parts are one more than the limit of 160. The comma is left out before the first, so the
    // list stays valid JSON and only the count is wrong.
    const std::string many = [] {
        std::string parts;
        for (int i = 0; i < 161; ++i)
            parts += std::string(i ? "," : "") + R"({"part": "box", "material": "paint"})";
        return parts;
    }();
    // The expected texts are fragments of the message. A bad number is named by its index, as
    // at[2] for the 40 in [0, 0, 40], while a list of the wrong length is named as a whole.
    const Case cases[] = {
        {oneTruck(R"({"part": "cone", "material": "paint"})"), "trucks[0].parts[0].part: expected box"},
        {oneTruck(R"({"part": "box", "material": "gold"})"), "trucks[0].parts[0].material: expected paint"},
        {oneTruck(R"({"part": "box", "material": "paint", "at": [0, 0, 40]})"),
         "trucks[0].parts[0].at[2]: must be from -12 to 12"},
        {oneTruck(R"({"part": "box", "material": "paint", "size": [1, 0, 1]})"),
         "trucks[0].parts[0].size[1]: must be from"},
        {oneTruck(R"({"part": "box", "material": "paint", "size": [1, 1]})"),
         "trucks[0].parts[0].size: expected three numbers"},
        {oneTruck(R"({"part": "box", "material": "paint", "bevel": 0.1, "drop": 0.2})"),
         "a box is either bevelled or tapered"},
        {oneTruck(R"({"part": "tyre", "material": "tyre", "lugs": 300})"),
         "trucks[0].parts[0].lugs: must be from 0 to 32"},
        {oneTruck(R"({"part": "box", "material": "paint", "colour": 3})"),
         "trucks[0].parts[0].colour: unknown member"},
        {oneTruck(many), "trucks[0].parts: more than 160 parts"},
        {oneTruck(R"({"part": "box", "material": "paint"})", R"("wheel": "none", )"),
         "trucks[0].wheel: no wheel named \"none\""},
        {R"({"wheels": {"w": [{"part": "tyre", "material": "tyre"}]}, "trucks": [{"name": "T", "wheel": "w", "parts": []}]})",
         "trucks[0].parts: expected a non-empty array"},
    };
    for (const Case& c : cases) {
        const auto file = parseTruckShapes(c.json);
        // The case with 161 parts is nearly 6000 characters long, so only the start is printed.
        ASSERT_TRUE(file) << c.json.substr(0, 200);
        ASSERT_EQ(file->trucks.size(), 1u);
        EXPECT_FALSE(file->trucks[0]) << c.error;
        // One fault must give exactly one error, with no follow-up errors; stopping here also
        // protects errors[0] below.
        ASSERT_EQ(file->errors.size(), 1u) << c.error;
        EXPECT_NE(file->errors[0].find(c.error), std::string::npos) << file->errors[0];
    }
}

// The second truck's x of 1e9 is far outside -12 to 12. Its entry stays in the list as an empty
// one, so the trucks keep their indices.
TEST(TruckShapesTest, ABadTruckLeavesTheOthersTheirShapes) {
    const auto file =
        parseTruckShapes(R"({"wheels": {"w": [{"part": "tyre", "material": "tyre"}]}, "trucks": [
        {"name": "Good", "wheel": "w", "parts": [{"part": "box", "material": "paint", "mirror": true, "at": [0.5, 0, 0]}]},
        {"name": "Bad", "wheel": "w", "parts": [{"part": "box", "material": "paint", "at": [1e9, 0, 0]}]}]})");
    ASSERT_TRUE(file);
    ASSERT_EQ(file->trucks.size(), 2u);
    ASSERT_TRUE(file->trucks[0]);
    EXPECT_FALSE(file->trucks[1]);
    // A mirrored part comes with its copy at -x.
    ASSERT_EQ(file->trucks[0]->parts.size(), 2u);
    // The one entry in the file became two parts, the copy right after its original, so x = 0.5
    // gives -0.5 at index 1.
    EXPECT_FLOAT_EQ(file->trucks[0]->parts[1].part.position.x, -0.5f);
}

// Here the parse returns nothing and the cause comes through the reason argument, unlike a fault
// in a single truck.
TEST(TruckShapesTest, UnusableFilesAreRefusedWhole) {
    // The 100 brackets are balanced, so the depth limit of 64 is the only thing that stops this
    // text.
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    // Some cases also fix the order of the checks. The 17 MB of spaces must be refused for size
    // before it is parsed, the eleven numbers for their count before their type, and the unknown
    // "extra" is reported although the empty truck list is wrong too.
    for (const auto& [json, error] : std::initializer_list<std::pair<std::string, const char*>>{
             {"{", "not valid JSON"},
             {deep, "nested deeper than 64"},
             {std::string(17 * 1024 * 1024, ' '), "larger than"},
             {R"({"trucks": []})", "shapes.wheels: expected an object"},
             {R"({"wheels": {"w": [{"part": "tyre", "material": "tyre"}]}, "trucks": [)" +
                  std::string(11 * 4 - 1, ' ') + "]}",
              "shapes.trucks: expected an array of 1 to 10"},
             {R"({"wheels": {"w": []}, "trucks": [1,2,3,4,5,6,7,8,9,10,11]})",
              "shapes.trucks: expected an array of 1 to 10"},
             {R"({"wheels": {}, "trucks": [], "extra": 1})", "shapes.extra: unknown member"},
         }) {
        std::string reason;
        EXPECT_FALSE(parseTruckShapes(json, &reason)) << error;
        EXPECT_NE(reason.find(error), std::string::npos) << reason;
    }
}

}  // namespace
}  // namespace th::test
