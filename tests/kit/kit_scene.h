// Scenes for the kit tests: a Bullet world on flat ground or on the game's terrain with one
// truck, and a keyboard driver that feeds the truck the way the level's keyboard input does.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "engine/describe.h"
#include "engine/input.h"
#include "kit/assets.h"
#include "kit/bullet_world.h"
#include "kit/terrain.h"
#include "kit/truck_catalog.h"
#include "kit/vehicle_controller.h"
#include "support/game_fixture.h"

namespace th::test {

inline void useGameAssets() { kit::setAssetsDir(TRAILHAUL_SOURCE_DIR "/assets"); }

// Keyboard scheme of the driving input: "Vertical" above 0 is throttle (backwards while the
// reverse toggle "R" is on), below 0 or Space is the hand brake, "Horizontal" steers.
class KeyboardDrive : public Behaviour {
    TH_BEHAVIOUR(KeyboardDrive)
   public:
    bool reversing = false;
    void onUpdate() override {
        auto* truck = runtime().findObjectOfType<VehicleController>();
        if (!truck) return;
        const float v = input().axis("Vertical");
        if (input().keyDown("R")) reversing = !reversing;
        truck->Move(v > 0 ? (reversing ? -1.0f : 1.0f) : 0.0f, input().axis("Horizontal"),
                    input().key("Space") || v < 0 ? 1.0f : 0.0f);
    }
};

struct DriveScene {
    std::string name = "Drive";
    bool gameTerrain = false;  // false: flat ground at height 0
    int truck = 0;
    float x = 0, z = 0, yaw = 0;  // spawn point on the ground, heading in degrees (0 = +z)
    bool keyboard = false;        // add a KeyboardDrive object
    TruckTemplateOptions options = {};
};

// A fixture installer: scene `name` (build index 0) with the Bullet world and truck `truck`.
inline GameFixture::Installer driveScene(DriveScene s) {
    return [s](Runtime& rt) {
        useGameAssets();
        registerKitTypes();
        rt.addScene(s.name, 0, [s](Runtime& r) {
            static const auto flatGround = std::make_shared<const Terrain>(Terrain::flat(400, 2.0f, 0.0f));
            auto terrain = s.gameTerrain ? sharedTerrain() : flatGround;
            r.setPhysics(std::make_unique<BulletWorld>(terrain));
            const auto& model = truckCatalog().trucks.at(std::size_t(s.truck));
            r.instantiate(truckTemplate(s.truck, s.options),
                          {s.x, terrain->height(s.x, s.z) + model.spawnHeight(), s.z},
                          Quat::euler(0, s.yaw, 0));
            if (s.keyboard) r.createObject("Keyboard").add<KeyboardDrive>();
        });
    };
}

inline VehicleController& truckOf(GameFixture& fx) {
    auto* truck = fx.rt().findObjectOfType<VehicleController>();
    if (!truck) throw std::runtime_error("no truck in the scene");
    return *truck;
}

inline Vec3 positionOf(GameFixture& fx) { return truckOf(fx).object().transform().position(); }

inline BulletWorld& worldOf(GameFixture& fx) {
    auto* world = BulletWorld::of(fx.rt());
    if (!world) throw std::runtime_error("the scene has no Bullet world");
    return *world;
}

// Heading of a direction in degrees about +y, 0 along +z, positive towards +x.
inline float headingOf(Vec3 d) { return std::atan2(d.x, d.z) * 180.0f / kPi; }

// A point of a road of the game terrain and the road's heading there.
struct RoadPoint {
    float x, z, yaw;
};
inline RoadPoint roadPoint(const std::string& road, std::size_t index) {
    useGameAssets();
    const auto* r = sharedTerrain()->road(road);
    if (!r || index + 1 >= r->centreLine.size()) throw std::runtime_error("no such road point");
    const Vec3 a = r->centreLine[index], b = r->centreLine[index + 1];
    return {a.x, a.z, headingOf(b - a)};
}

}  // namespace th::test
