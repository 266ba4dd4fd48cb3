// The console tests' scene set: "Boot" at build index 0 and "Lab", whose Probe behaviour has an
// operation of every argument kind and a field of every kind the console reads, wired to
// widgets, a panel, media components, a moving cart and a trigger gate.
#pragma once

#include <string>
#include <vector>

#include "engine/describe.h"
#include "engine/media.h"
#include "engine/widgets.h"

namespace th::test {

enum class Gear { Low, High, Turbo };

class Probe : public Behaviour {
    TH_BEHAVIOUR(Probe)
public:
    static void describe(TypeBuilder<Probe>& b) {
        b.field("score", &Probe::score)
            .field("speed", &Probe::speed)
            .field("armed", &Probe::armed)
            .field("name", &Probe::name)
            .field("gear", &Probe::gear)
            .field("spot", &Probe::spot)
            .field("panel", &Probe::panel)
            .field("label", &Probe::label)
            .field("meter", &Probe::meter)
            .field("sound", &Probe::sound)
            .field("go", &Probe::go)
            .field("bar", &Probe::bar)
            .field("horn", &Probe::horn)
            .field("cam", &Probe::cam)
            .field("bloom", &Probe::bloom)
            .field("missing", &Probe::missing)
            .field("laps", &Probe::laps)
            .field("stops", &Probe::stops)
            .field("pings", &Probe::pings)
            .op("Ping", &Probe::Ping)
            .op("AddScore", &Probe::AddScore)
            .op("SetSpeed", &Probe::SetSpeed)
            .op("Rename", &Probe::Rename)
            .op("Arm", &Probe::Arm)
            .op("Shift", &Probe::Shift)
            .op("Shout", &Probe::Shout)
            .routine("PingLater", &Probe::PingLater)
            .staticField("launches", &Probe::launches)
            .staticField("motto", &Probe::motto)
            .staticField("instance", &Probe::instance)
            .statics([] {
                Probe::launches = 0;
                Probe::motto = "steady";
                Probe::instance = {};
            });
    }

    int score = 5;
    float speed = 430;
    bool armed = false;
    std::string name = "yes";
    Gear gear = Gear::High;
    Vec3 spot{1, 2.5f, -3};
    ObjectRef panel;
    Ref<Text> label;
    Ref<Slider> meter;
    Ref<Toggle> sound;
    Ref<Button> go;
    Ref<Image> bar;
    Ref<AudioSource> horn;
    Ref<Camera> cam;
    Ref<ImageEffect> bloom;
    Ref<Text> missing;  // never wired
    std::vector<int> laps{61, 59, 64};
    std::vector<ObjectRef> stops;
    int pings = 0;

    static int launches;  // Probes created since the process started
    static std::string motto;
    static Ref<Probe> instance;

    void onCreate() override;
    void Ping() { ++pings; }
    void AddScore(int points) { score += points; }
    void SetSpeed(float value) { speed = value; }
    void Rename(std::string text) { name = std::move(text); }
    void Arm(bool on) { armed = on; }
    void Shift(Gear g) { gear = g; }
    void Shout(std::string text);
    Routine PingLater();
};

// Counts the carts that drive into its trigger volume.
class Gate : public Behaviour {
    TH_BEHAVIOUR(Gate)
public:
    static void describe(TypeBuilder<Gate>& b) { b.field("hits", &Gate::hits); }
    int hits = 0;
    void onTriggerEnter(Collider&) override { ++hits; }
};

// Registers the types and the two scenes.
void installLab(Runtime& runtime);

}  // namespace th::test
