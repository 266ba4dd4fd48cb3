// Reflection: operations by name with each argument kind, field reads and writes, static fields.
#include <gtest/gtest.h>

#include "engine/media.h"
#include "engine/widgets.h"
#include "recording_behaviour.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

// Registered without its own kind: reflection handles it as an int, so Night reads as "int 2" and
// writing "1" selects Day.
enum class Mode { Off = 0, Day = 1, Night = 2 };

// Test subject with a member for each argument and field kind. Its operations only append to
// calls, so a test sees exactly which one ran and with what value.
class Gadget : public Behaviour {
    TH_BEHAVIOUR(Gadget)
   public:
    // The strings are the lookup keys, and a key may differ from the member's name: clockText is
    // reached as "clock". The calls vector is left out, so it can only be inspected directly.
    static void describe(TypeBuilder<Gadget>& b) {
        b.op("Ping", &Gadget::Ping)
            .op("SetCount", &Gadget::SetCount)
            .op("SetSpeed", &Gadget::SetSpeed)
            .op("SetOn", &Gadget::SetOn)
            .op("SetName", &Gadget::SetName)
            .op("SetLabel", &Gadget::SetLabel)
            .op("SetMode", &Gadget::SetMode)
            .field("count", &Gadget::count)
            .field("speed", &Gadget::speed)
            .field("on", &Gadget::on)
            .field("name", &Gadget::name)
            .field("mode", &Gadget::mode)
            .field("spot", &Gadget::spot)
            .field("tint", &Gadget::tint)
            .field("trucks", &Gadget::trucks)
            .field("panel", &Gadget::panel)
            .field("clock", &Gadget::clockText)
            .field("volume", &Gadget::volume)
            .field("music", &Gadget::music)
            .field("buy", &Gadget::buy)
            .field("fuel", &Gadget::fuel)
            .field("engine", &Gadget::engine)
            .field("camera", &Gadget::camera)
            .field("bloom", &Gadget::bloom)
            .field("sun", &Gadget::sun)
            .field("missing", &Gadget::missing)
            .field("prices", &Gadget::prices)
            .field("flags", &Gadget::flags)
            .field("labels", &Gadget::labels)
            .staticField("total", &Gadget::total)
            .staticField("title", &Gadget::title)
            .staticField("mee", &Gadget::mee)
            .statics([] {
                // This function is what resetAllStatics runs for the type. The values must stay
                // equal to the initialisers of the static definitions below, or a first run and a
                // reset would start from different states.
                Gadget::total = 0;
                Gadget::title = "yes";
                // Emptied as well, so no reference to a gadget of an earlier runtime is carried
                // into the next one.
                Gadget::mee = {};
            });
    }

    void Ping() { calls.push_back("Ping"); }
    void SetCount(int v) { calls.push_back("SetCount " + std::to_string(v)); }
    void SetSpeed(float v) { calls.push_back("SetSpeed " + formatFloat(v)); }
    void SetOn(bool v) { calls.push_back(std::string("SetOn ") + (v ? "true" : "false")); }
    void SetName(std::string v) { calls.push_back("SetName " + v); }
    // Takes its string by const reference where SetName takes it by value, so both parameter forms
    // of a text operation get exercised.
    void SetLabel(const std::string& v) { calls.push_back("SetLabel " + v); }
    // Written as a number because the argument arrives as an int: text "2" becomes Night and is
    // recorded as "SetMode 2".
    void SetMode(Mode m) { calls.push_back("SetMode " + std::to_string(int(m))); }

    std::vector<std::string> calls;
    int count = 5;
    float speed = 2.5f;
    bool on = true;
    std::string name = "truck";
    Mode mode = Mode::Night;
    Vec3 spot{1, 2, 3};
    Color tint{1, 0.5f, 0, 1};
    // The null second element covers an empty slot inside a list: index 1 exists but reads "none".
    std::vector<Template> trucks{makeTemplate("Truck0", {}), nullptr};
    ObjectRef panel;
    Ref<Text> clockText;
    Ref<Slider> volume;
    Ref<Toggle> music;
    Ref<Button> buy;
    Ref<Image> fuel;
    Ref<AudioSource> engine;
    Ref<Camera> camera;
    Ref<ImageEffect> bloom;
    Ref<Light> sun;
    // The one single reference that Wired leaves unset on purpose, for the reading of an empty
    // reference.
    Ref<Text> missing;
    std::vector<int> prices{100, 250};
    std::vector<bool> flags{true, false};
    std::vector<Ref<Text>> labels;

    // Shared by every test in the process, so a value written by one test would still be there for
    // the next without the reset at fixture start.
    static int total;
    static std::string title;
    static Ref<Gadget> mee;
};
int Gadget::total = 0;
std::string Gadget::title = "yes";
Ref<Gadget> Gadget::mee;

// Builds a runtime with one gadget whose references point at child objects in known states. The
// values set here are the ones the read cases expect, so change both together.
struct Wired {
    GameFixture fx{{}, false};
    // Not owned: the gadget belongs to the "ui" object in the fixture's runtime, so the pointer is
    // good only while that object lives.
    Gadget* gadget;

    Wired() {
        registerTypes<Gadget>();
        auto& ui = fx.rt().createObject("ui");
        auto& g = ui.add<Gadget>();
        gadget = &g;
        auto& panel = ui.createChild("panel");
        g.panel = panel.ref();
        g.clockText = ui.createChild("clock").add<Text>().ref<Text>();
        g.clockText->text = "03:07";
        auto& slider = ui.createChild("volume").add<Slider>();
        // The maximum is raised before the value is set, so 99 lies within the range whatever the
        // default maximum is.
        slider.maxValue = 100;
        slider.setValue(99);
        g.volume = slider.ref<Slider>();
        g.music = ui.createChild("music").add<Toggle>().ref<Toggle>();
        g.buy = ui.createChild("buy").add<Button>().ref<Button>();
        g.fuel = ui.createChild("fuel").add<Image>().ref<Image>();
        g.fuel->fillAmount = 0.6f;
        g.engine = ui.createChild("engine").add<AudioSource>().ref<AudioSource>();
        g.engine->play();
        g.camera = ui.createChild("camera").add<Camera>().ref<Camera>();
        g.camera->farClipPlane = 430;
        // Added to the camera's own object rather than to a new child, so two referenced
        // components share one object here.
        g.bloom = g.camera->object().add<ImageEffect>().ref<ImageEffect>();
        // Switched off so that "enabled false" is covered, while the light below keeps its default
        // and covers "enabled true".
        g.bloom->enabled = false;
        g.sun = ui.createChild("sun").add<Light>().ref<Light>();
        auto& label = ui.createChild("label").add<Text>();
        label.text = "Level 7";
        // The second entry is an empty reference, giving a list that holds both a wired and an
        // unwired element.
        g.labels = {label.ref<Text>(), {}};
    }
    const TypeInfo& info() const { return *gadget->typeInfo(); }
    // Returns the printed reading. The index picks an element of a list field and is left at 0 for
    // single values. An unknown field gives a text that matches no expected reading, so a misspelt
    // name fails a test instead of crashing it.
    std::string read(const std::string& field, std::size_t index = 0) {
        const FieldInfo* f = info().field(field);
        return f ? f->read(gadget, index).text : "<no field " + field + ">";
    }
};

struct OpCase {
    const char* op;
    const char* text;
    const char* call;
};

class Operation : public ::testing::TestWithParam<OpCase> {};

// Follows the path of a call by name: look up the operation, parse the text by the operation's own
// argument kind, then invoke. Comparing the whole calls vector also catches a second call or a
// call to the wrong operation.
TEST_P(Operation, ParsesItsArgumentAndCalls) {
    Wired w;
    const OperationInfo* op = w.info().operation(GetParam().op);
    ASSERT_NE(op, nullptr);
    Arg arg;
    ASSERT_TRUE(parseArg(op->arg, GetParam().text, arg)) << GetParam().text;
    op->invoke(*w.gadget, arg);
    EXPECT_EQ(w.gadget->calls, (std::vector<std::string>{GetParam().call}));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Operation,
    ::testing::Values(OpCase{"Ping", "", "Ping"}, OpCase{"SetCount", "-42", "SetCount -42"},
                      OpCase{"SetSpeed", "0.75", "SetSpeed 0.75"}, OpCase{"SetSpeed", "3", "SetSpeed 3"},
                      OpCase{"SetOn", "true", "SetOn true"}, OpCase{"SetOn", "false", "SetOn false"},
                      OpCase{"SetName", "Big Truck", "SetName Big Truck"},
                      OpCase{"SetLabel", "LC", "SetLabel LC"}, OpCase{"SetMode", "2", "SetMode 2"}));

TEST(Reflection, ArgumentKindsAndRefusedText) {
    Wired w;
    const std::pair<const char*, ArgKind> kinds[] = {{"Ping", ArgKind::None},      {"SetCount", ArgKind::Int},
                                                     {"SetSpeed", ArgKind::Float}, {"SetOn", ArgKind::Bool},
                                                     {"SetName", ArgKind::String}, {"SetMode", ArgKind::Int}};
    for (auto [name, kind] : kinds) EXPECT_EQ(w.info().operation(name)->arg, kind) << name;
    Arg arg;
    // Only the first entry spells out std::pair; the others take their type from it. The number
    // 99999999999 is refused because it exceeds the int maximum of 2147483647, "nan" although it
    // is a floating-point spelling, and "1" because an operation without argument accepts only
    // empty text.
    for (auto [kind, text] : {std::pair{ArgKind::Int, "1.5"},
                              {ArgKind::Int, "x"},
                              {ArgKind::Int, ""},
                              {ArgKind::Int, "99999999999"},
                              {ArgKind::Float, "fast"},
                              {ArgKind::Float, "nan"},
                              {ArgKind::Bool, "yes"},
                              {ArgKind::None, "1"}})
        EXPECT_FALSE(parseArg(kind, text, arg)) << argKindName(kind) << " " << text;
    EXPECT_EQ(w.info().operation("Nope"), nullptr);
}

struct ReadCase {
    const char* field;
    std::size_t index;
    const char* text;
};

class FieldRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(FieldRead, PrintsTheConsoleReading) {
    Wired w;
    EXPECT_EQ(w.read(GetParam().field, GetParam().index), GetParam().text);
}

// A reading is a kind word and a value, and a reference prints one telling property of its target,
// such as a slider's value or a camera's far plane. "none" covers a null element, an unset
// reference and an index past the end, as with prices at 2, which has two elements.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldRead,
    ::testing::Values(ReadCase{"count", 0, "int 5"}, ReadCase{"speed", 0, "float 2.5"},
                      ReadCase{"on", 0, "bool true"}, ReadCase{"name", 0, "string \"truck\""},
                      ReadCase{"mode", 0, "int 2"}, ReadCase{"spot", 0, "vec3 1 2 3"},
                      ReadCase{"tint", 0, "color 1 0.5 0 1"}, ReadCase{"trucks", 0, "template \"Truck0\""},
                      ReadCase{"trucks", 1, "none"}, ReadCase{"panel", 0, "active true"},
                      ReadCase{"clock", 0, "text \"03:07\""}, ReadCase{"volume", 0, "value 99"},
                      ReadCase{"music", 0, "on false"}, ReadCase{"buy", 0, "interactable true"},
                      ReadCase{"fuel", 0, "fill 0.6"}, ReadCase{"engine", 0, "playing true"},
                      ReadCase{"camera", 0, "far 430"}, ReadCase{"bloom", 0, "enabled false"},
                      ReadCase{"sun", 0, "enabled true"}, ReadCase{"missing", 0, "none"},
                      ReadCase{"prices", 1, "int 250"}, ReadCase{"prices", 2, "none"},
                      ReadCase{"flags", 1, "bool false"}, ReadCase{"labels", 0, "text \"Level 7\""},
                      ReadCase{"labels", 1, "none"}, ReadCase{"total", 0, "int 0"},
                      ReadCase{"title", 0, "string \"yes\""}, ReadCase{"mee", 0, "none"}));

TEST(Reflection, WiredReadingsFollowTheTargetsState) {
    Wired w;
    w.gadget->panel->setActive(false);
    EXPECT_EQ(w.read("panel"), "active false");
    // The reading also carries the object it refers to, not just text, so a caller can go on from
    // the field to its target.
    EXPECT_EQ(w.info().field("panel")->read(w.gadget, 0).object, w.gadget->panel.get());
    w.gadget->buy->object().destroy();
    // Destruction is only requested above; a frame has to pass before the reference reads as
    // empty.
    w.fx.frames(1);
    EXPECT_EQ(w.read("buy"), "none");
}

// One write attempt. For a refused one, the expected reading is the value the field had before.
struct WriteCase {
    const char* field;
    std::size_t index;
    const char* text;
    const char* after;  // the reading afterwards
    bool accepted;
};

class FieldWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(FieldWrite, SetsOrRefusesAndKeepsTheOldValue) {
    Wired w;
    const FieldInfo* f = w.info().field(GetParam().field);
    ASSERT_NE(f, nullptr);
    // An empty string means success; otherwise it holds the reason for the refusal, which is
    // printed if the expectation fails.
    const std::string error = f->write(w.gadget, GetParam().index, GetParam().text);
    EXPECT_EQ(error.empty(), GetParam().accepted) << error;
    EXPECT_EQ(w.read(GetParam().field, GetParam().index), GetParam().after);
}

// The quotes around Hauler 3 are part of the text syntax and are not stored. Writing prices at 5
// is refused and does not grow the two-element list, so it still reads "none". The spot text is
// well formed, yet a vec3 field takes no writes.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldWrite,
    ::testing::Values(
        WriteCase{"count", 0, "12", "int 12", true}, WriteCase{"count", 0, "twelve", "int 5", false},
        WriteCase{"speed", 0, "0.5", "float 0.5", true}, WriteCase{"speed", 0, "inf", "float 2.5", false},
        WriteCase{"on", 0, "false", "bool false", true}, WriteCase{"on", 0, "maybe", "bool true", false},
        WriteCase{"name", 0, "\"Hauler 3\"", "string \"Hauler 3\"", true},
        WriteCase{"mode", 0, "1", "int 1", true}, WriteCase{"prices", 0, "90", "int 90", true},
        WriteCase{"prices", 5, "90", "none", false}, WriteCase{"flags", 1, "true", "bool true", true},
        WriteCase{"spot", 0, "0 0 0", "vec3 1 2 3", false}, WriteCase{"total", 0, "7", "int 7", true}));

TEST(Reflection, StaticsExistBeforeAnyInstanceAndResetToDefaults) {
    registerTypes<Gadget>();
    const TypeInfo* info = TypeRegistry::global().find("Gadget");
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->field("total")->isStatic);
    // A static field needs no instance, hence the null pointer for both writes. They leave values
    // that differ from the defaults, so the fixture below has something to reset.
    EXPECT_TRUE(info->field("total")->write(nullptr, 0, "3").empty());
    EXPECT_TRUE(info->field("title")->write(nullptr, 0, "no").empty());
    EXPECT_EQ(Gadget::total, 3);
    EXPECT_EQ(Gadget::title, "no");
    {
        Wired w;  // the fixture starts as a fresh process
        EXPECT_EQ(Gadget::total, 0);
        Gadget::mee = w.gadget->ref<Gadget>();
        Gadget::total = 9;
        EXPECT_EQ(w.read("mee"), "active true");
        // Reset while the gadget is still alive, so the empty mee checked below can come only from
        // the reset and not from a destroyed target.
        TypeRegistry::global().resetAllStatics();
        EXPECT_EQ(Gadget::total, 0);
        EXPECT_EQ(Gadget::title, "yes");
        EXPECT_TRUE(Gadget::mee.empty());
    }
}

}  // namespace
}  // namespace th::test
