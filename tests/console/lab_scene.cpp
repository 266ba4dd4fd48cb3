// The console tests' scene builders.
#include "lab_scene.h"

#include "engine/collider.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"

namespace th::test {

// Statics belong to the type and outlast a scene change, unlike the Probes themselves. Loading Lab
// raises this by 2, one for each Probe.
int Probe::launches = 0;
std::string Probe::motto = "steady";
Ref<Probe> Probe::instance;

void Probe::onCreate() {
    ++launches;
    // The first Probe created keeps the place. The reference turns empty when its object is gone,
    // so a later load registers a new one.
    if (!instance) instance = ref<Probe>();
    // The bonus is added to the starting score: 5 with a stored 10 gives 15, and a store without
    // the key leaves 5.
    score += prefs().getInt("lab.bonus");
}

void Probe::Shout(std::string text) { Log::warning("probe shouts: " + text); }

// The ping comes only after half a second of scaled time, so a time scale of 0 holds it back.
Routine Probe::PingLater() {
    co_await WaitSeconds{0.5f};
    ++pings;
}

namespace {

void buildBoot(Runtime& rt) { rt.createObject("Splash").add<Text>().text = "booting"; }

// Widgets and objects come first because the Probe takes references to them.
void buildLab(Runtime& rt) {
    SceneObject& ui = rt.createObject("UI");
    Text& label = ui.createChild("Label").add<Text>();
    label.text = "03:07";
    Slider& meter = ui.createChild("Meter").add<Slider>();
    // The range is set before the value, so 99 already lies inside it.
    meter.maxValue = 100;
    meter.setValueSilently(99);
    Toggle& sound = ui.createChild("Sound").add<Toggle>();
    SceneObject& goObject = ui.createChild("Go");
    Button& go = goObject.add<Button>();
    SceneObject& locked = ui.createChild("Locked");
    locked.add<Button>().interactable = false;
    Image& bar = ui.createChild("Bar").add<Image>();
    bar.fillAmount = 0.6f;
    SceneObject& panel = ui.createChild("Panel");
    panel.createChild("Inner").add<Button>();
    // Hiding the parent makes Inner inactive too, though Inner itself was never switched off.
    panel.setActive(false);
    ui.createChild("Two words").add<Text>().text = "spaced \"name\"";

    SceneObject& rig = rt.createObject("Rig");
    // The offset makes world and local positions of the camera differ.
    rig.transform().setPosition({10, 0, 0});
    SceneObject& camObject = rig.createChild("Cam");
    camObject.transform().setLocalPosition({0, 2, -5});
    camObject.setTag("MainCamera");
    Camera& cam = camObject.add<Camera>();
    cam.farClipPlane = 430;
    ImageEffect& bloom = camObject.add<ImageEffect>();
    bloom.enabled = false;
    AudioSource& horn = rig.add<AudioSource>();
    horn.play();

    SceneObject& cart = rt.createObject("Cart");
    // Kinematic, so gravity does not move the cart away from where a test puts it.
    cart.add<RigidBody>().setKinematic(true);
    Collider::box(cart, {0.5f, 0.5f, 0.5f});
    SceneObject& gate = rt.createObject("Gate");
    gate.transform().setPosition({0, 0, 50});
    Collider::sphere(gate, 2, true);
    gate.add<Gate>();

    SceneObject& brain = rt.createObject("Brain");
    Probe& probe = brain.add<Probe>();
    probe.panel = panel.ref();
    probe.label = label.ref<Text>();
    probe.meter = meter.ref<Slider>();
    probe.sound = sound.ref<Toggle>();
    probe.go = go.ref<Button>();
    probe.bar = bar.ref<Image>();
    probe.horn = horn.ref<AudioSource>();
    probe.cam = cam.ref<Camera>();
    probe.bloom = bloom.ref<ImageEffect>();
    // The order matters to tests: entry 0 is the gate at z 50.
    probe.stops = {gate.ref(), cart.ref()};
    // The listeners hold a reference that can turn empty, so a click after the Probe is destroyed
    // does nothing.
    Ref<Probe> self = probe.ref<Probe>();
    go.onClick.add([self] {
        if (Probe* p = self.get()) p->Ping();
    });
    sound.onValueChanged.add([self](bool on) {
        if (Probe* p = self.get()) p->armed = on;
    });

    // A second Probe, for TYPE#1.
    rt.createObject("Spare").add<Probe>().score = 7;
}

}  // namespace

// Registration lets commands find these types by name. A session starts in the scene with index 0.
void installLab(Runtime& runtime) {
    registerTypes<Probe, Gate>();
    runtime.addScene("Boot", 0, buildBoot);
    runtime.addScene("Lab", 1, buildLab);
}

}  // namespace th::test
