// Trigger contacts: one enter call per entry to both sides, shape overlap, and dropped contacts.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

#include "engine/physics.h"
#include "recording_behaviour.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

// A body-carried collider named "mover" and a trigger box named "zone", both with probes.
struct Scene {
    Journal j;
    GameFixture fx{{}, false};
    SceneObject* mover;
    SceneObject* zone;

    explicit Scene(Vec3 moverAt, Vec3 velocity = {}) {
        Runtime& rt = fx.rt();
        mover = &rt.createObject("mover");
        mover->transform().setPosition(moverAt);
        mover->add<RigidBody>().velocity = velocity;
        Collider::sphere(*mover, 0.5f);
        mover->add<Probe>(j, "mover");
        zone = &rt.createObject("zone");
        Collider::box(*zone, {1, 1, 1}, true);
        zone->add<Probe>(j, "zone");
    }
    std::size_t enters(const char* side) { return only(j, std::string(side) + ".trigger").size(); }
};

TEST(Trigger, DrivingThroughGivesOneEnterToEachSidePerEntry) {
    Scene s({-5, 0, 0}, {5, 0, 0});
    s.fx.seconds(2);  // in at 0.7 s, out at 1.3 s
    EXPECT_EQ(s.enters("mover"), 1u);
    EXPECT_EQ(s.enters("zone"), 1u);
    EXPECT_EQ(only(s.j, "zone.trigger"), (Journal{"zone.trigger:mover"}));
    EXPECT_EQ(only(s.j, "mover.trigger"), (Journal{"mover.trigger:zone"}));

    s.mover->get<RigidBody>()->velocity = {-5, 0, 0};  // back through it
    s.fx.seconds(2);
    EXPECT_EQ(s.enters("mover"), 2u);
    EXPECT_EQ(s.enters("zone"), 2u);
}

TEST(Trigger, NoContactWithoutATriggerOrWithoutABody) {
    Scene solid({0, 0, 0});
    solid.zone->get<Collider>()->isTrigger = false;
    solid.fx.frames(5);
    EXPECT_EQ(solid.enters("mover") + solid.enters("zone"), 0u);

    // Without a body nothing moves, so two still colliders are never looked at.
    Scene unmoving({50, 0, 0});
    auto& other = unmoving.fx.rt().createObject("still");
    Collider::sphere(other, 1.0f, true);
    other.add<Probe>(unmoving.j, "still");
    unmoving.fx.frames(5);
    EXPECT_EQ(unmoving.enters("still"), 0u);
}

// One side of the contact leaves the live scene while the two overlap.
struct DropCase {
    const char* name;
    bool moverSide;
    bool destroy;
};

class TriggerDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(TriggerDrop, LeavingDropsTheContactAndComingBackIsANewEntry) {
    Scene s({0, 0, 0});
    s.fx.frames(3);
    ASSERT_EQ(s.enters("mover"), 1u);
    ASSERT_EQ(s.enters("zone"), 1u);
    SceneObject*& side = GetParam().moverSide ? s.mover : s.zone;
    if (GetParam().destroy) {
        side->destroy();
        s.fx.frames(3);
        if (GetParam().moverSide) {
            side = &s.fx.rt().createObject("mover");
            side->add<RigidBody>();
            Collider::sphere(*side, 0.5f);
            side->add<Probe>(s.j, "mover");
        } else {
            side = &s.fx.rt().createObject("zone");
            Collider::box(*side, {1, 1, 1}, true);
            side->add<Probe>(s.j, "zone");
        }
    } else {
        side->setActive(false);
        s.fx.frames(3);
        side->setActive(true);
    }
    EXPECT_EQ(s.enters("mover") + s.enters("zone"), 2u) << "nothing while one side was away";
    s.fx.frames(3);
    EXPECT_EQ(s.enters("mover"), 2u);
    EXPECT_EQ(s.enters("zone"), 2u);
    EXPECT_EQ(s.fx.rt().triggers().colliderCount(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerDrop,
                         ::testing::Values(DropCase{"mover_deactivated", true, false},
                                           DropCase{"zone_deactivated", false, false},
                                           DropCase{"mover_destroyed", true, true},
                                           DropCase{"zone_destroyed", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Trigger, BehavioursOnTheBodysObjectHearContactsOfItsChildColliders) {
    Journal j;
    GameFixture fx({}, false);
    auto& truck = fx.rt().createObject("truck");
    truck.add<RigidBody>();
    truck.add<Probe>(j, "truck");
    Collider::box(truck.createChild("bumper"), {0.5f, 0.5f, 0.5f});
    auto& zone = fx.rt().createObject("zone");
    Collider::sphere(zone, 1.0f, true);
    fx.frames(3);
    EXPECT_EQ(only(j, "truck.trigger"), (Journal{"truck.trigger:zone"}));
}

TEST(Trigger, ContactsOfAColliderTakenOutDuringDeliveryAreDropped) {
    Scene s({0, 0, 0});
    auto& second = s.fx.rt().createObject("second");
    second.add<RigidBody>();
    Collider::sphere(second, 0.5f);
    second.add<Probe>(s.j, "second");
    // The zone's first enter call switches it off before the second mover's contact is delivered.
    s.zone->get<Probe>()->on("trigger", [&] { s.zone->setActive(false); });
    s.fx.frames(3);
    EXPECT_EQ(s.enters("zone"), 1u);
    EXPECT_EQ(s.enters("mover") + s.enters("second"), 1u);
}

// A still trigger whose placement or shape changes between steps meets a resting body it now
// reaches: what the pass keeps of unmoving colliders must follow every such change.
struct StillChangeCase {
    const char* name;
    void (*before)(SceneObject& holder, Collider& zone);  // while apart (or while not a trigger)
    void (*change)(SceneObject& holder, Collider& zone);
};

class TriggerStillChange : public ::testing::TestWithParam<StillChangeCase> {};

TEST_P(TriggerStillChange, IsSeenAtTheNextStep) {
    Journal j;
    GameFixture fx({}, false);
    auto& mover = fx.rt().createObject("mover");
    mover.transform().setPosition({10, 0, 0});
    mover.add<RigidBody>();
    Collider::sphere(mover, 0.5f);
    auto& holder = fx.rt().createObject("holder");
    auto& zoneObject = holder.createChild("zone");
    Collider& zone = Collider::box(zoneObject, {1, 1, 1}, true);
    zoneObject.add<Probe>(j, "zone");
    GetParam().before(holder, zone);
    fx.frames(3);
    ASSERT_EQ(only(j, "zone.trigger").size(), 0u);
    GetParam().change(holder, zone);
    fx.frames(3);
    EXPECT_EQ(only(j, "zone.trigger"), (Journal{"zone.trigger:mover"}));
}

void nothing(SceneObject&, Collider&) {}

INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerStillChange,
    ::testing::Values(
        StillChangeCase{"moved", nothing, [](SceneObject&, Collider& z) { z.object().transform().setPosition({10, 0, 0}); }},
        StillChangeCase{"parent_moved", nothing, [](SceneObject& h, Collider&) { h.transform().setPosition({10, 0, 0}); }},
        StillChangeCase{"offset", nothing, [](SceneObject&, Collider& z) { z.center = {10, 0, 0}; }},
        StillChangeCase{"grown", nothing, [](SceneObject&, Collider& z) { z.halfExtents = {11, 1, 1}; }},
        StillChangeCase{"grown_past_the_grid", nothing, [](SceneObject&, Collider& z) { z.halfExtents = {300, 1, 1}; }},
        StillChangeCase{"made_a_sphere",
                        [](SceneObject&, Collider& z) { z.radius = 10; },
                        [](SceneObject&, Collider& z) { z.shape = Collider::Shape::Sphere; }},
        StillChangeCase{"made_a_trigger",
                        [](SceneObject&, Collider& z) {
                            z.isTrigger = false;
                            z.center = {10, 0, 0};
                        },
                        [](SceneObject&, Collider& z) { z.isTrigger = true; }}),
    [](const auto& info) { return std::string(info.param.name); });

// A trigger a body carried until now stays where it was let go: the pass must know it among the
// unmoving colliders from then on, and a body that drives into it later meets it.
TEST(Trigger, AColliderLetGoByItsBodyIsMetWhereItStays) {
    Journal j;
    GameFixture fx({}, false);
    auto& carrier = fx.rt().createObject("carrier");
    carrier.add<RigidBody>();
    auto& zone = carrier.createChild("zone");
    Collider::box(zone, {1, 1, 1}, true);
    zone.add<Probe>(j, "zone");
    auto& mover = fx.rt().createObject("mover");
    mover.transform().setPosition({10, 0, 0});
    auto& body = mover.add<RigidBody>();
    Collider::sphere(mover, 0.5f);
    fx.frames(3);
    zone.setParent(nullptr);
    fx.frames(3);
    ASSERT_EQ(only(j, "zone.trigger").size(), 0u);
    body.velocity = {-5, 0, 0};
    fx.seconds(2);
    EXPECT_EQ(only(j, "zone.trigger"), (Journal{"zone.trigger:mover"}));
}

// Overlap of two shapes. Boxes take half extents and a roll angle about +Z in degrees.
struct Shape {
    bool sphere;
    Vec3 size;  // x is the radius of a sphere
    float roll = 0;
    Vec3 at{};
};

struct OverlapCase {
    const char* name;
    Shape a, b;
    bool overlap;
};

class Overlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(Overlap, MatchesTheShapes) {
    GameFixture fx({}, false);
    auto make = [&](const Shape& shape, const char* name) -> Collider& {
        auto& o = fx.rt().createObject(name);
        o.transform().setPositionAndRotation(shape.at, Quat::euler(0, 0, shape.roll));
        return shape.sphere ? Collider::sphere(o, shape.size.x) : Collider::box(o, shape.size);
    };
    Collider& a = make(GetParam().a, "a");
    Collider& b = make(GetParam().b, "b");
    EXPECT_EQ(a.overlaps(b), GetParam().overlap);
    EXPECT_EQ(b.overlaps(a), GetParam().overlap);
}

const Vec3 kUnitBox{1, 1, 1};
const Vec3 kRod{2, 0.1f, 0.1f};

INSTANTIATE_TEST_SUITE_P(
    Cases, Overlap,
    ::testing::Values(
        OverlapCase{"spheres_touching", {true, {1, 0, 0}}, {true, {1, 0, 0}, 0, {1.9f, 0, 0}}, true},
        OverlapCase{"spheres_apart", {true, {1, 0, 0}}, {true, {1, 0, 0}, 0, {2.1f, 0, 0}}, false},
        OverlapCase{"sphere_at_box_face", {true, {0.5f, 0, 0}, 0, {1.4f, 0, 0}}, {false, kUnitBox}, true},
        OverlapCase{"sphere_off_box_face", {true, {0.5f, 0, 0}, 0, {1.6f, 0, 0}}, {false, kUnitBox}, false},
        OverlapCase{"sphere_at_box_edge", {true, {0.5f, 0, 0}, 0, {1.3f, 1.3f, 0}}, {false, kUnitBox}, true},
        OverlapCase{
            "sphere_off_box_edge", {true, {0.5f, 0, 0}, 0, {1.4f, 1.4f, 0}}, {false, kUnitBox}, false},
        OverlapCase{"boxes_touching", {false, kUnitBox}, {false, kUnitBox, 0, {1.9f, 0, 0}}, true},
        OverlapCase{"boxes_apart", {false, kUnitBox}, {false, kUnitBox, 0, {2.1f, 0, 0}}, false},
        OverlapCase{"rod_reaching_box", {false, kUnitBox}, {false, kRod, 0, {2.5f, 0, 0}}, true},
        OverlapCase{"rod_turned_away", {false, kUnitBox}, {false, kRod, 90, {2.5f, 0, 0}}, false},
        OverlapCase{"rod_turned_towards", {false, kUnitBox}, {false, kRod, 90, {0, 2.5f, 0}}, true},
        OverlapCase{
            "rod_diagonal_past_corner", {false, kUnitBox}, {false, kRod, 45, {2.2f, -2.2f, 0}}, false},
        OverlapCase{"sphere_on_turned_rod", {true, {0.3f, 0, 0}, 0, {0, 1.8f, 0}}, {false, kRod, 90}, true},
        OverlapCase{
            "sphere_beside_turned_rod", {true, {0.3f, 0, 0}, 0, {1.8f, 0, 0}}, {false, kRod, 90}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace th::test

namespace th::test {
namespace {

// The enter calls of many colliders, moved at random between passes, are those of testing every
// moving collider against every collider in the order they were added, and in that order: with
// few moving colliders (looked through directly) and many (entered in grids of their own), with
// large ones among both, unmoving ones that move now and then, and moving ones that change shape.
struct CrowdCase {
    const char* name;
    int movers;
};

class TriggerCrowd : public ::testing::TestWithParam<CrowdCase> {};

TEST_P(TriggerCrowd, EntersAsEveryPairTestedInOrder) {
    Journal j;
    GameFixture fx({}, false);
    Runtime& rt = fx.rt();
    std::mt19937 random(11);
    std::uniform_real_distribution<float> across(-60.0f, 60.0f);
    std::vector<SceneObject*> objects;
    std::vector<Collider*> colliders;
    auto add = [&](const std::string& name, bool moving, bool sphere, float size, bool trigger) {
        auto& o = rt.createObject(name);
        o.transform().setPositionAndRotation({across(random), 0, across(random)}, Quat::euler(0, across(random) * 3, 0));
        if (moving) o.add<RigidBody>().setKinematic(true);
        colliders.push_back(sphere ? &Collider::sphere(o, size, trigger) : &Collider::box(o, {size, 1, size * 0.5f}, trigger));
        o.add<Probe>(j, name);
        objects.push_back(&o);
    };
    // Unmoving and moving colliders added in turn, so that one pass's entries of a collider mix
    // both kinds in the order of addition.
    const int movers = GetParam().movers;
    for (int i = 0, m = 0; i < 40 || m < movers; ++i) {
        if (i < 40) add("still" + std::to_string(i), false, i % 2 == 0, 2.0f + float(i % 5), i % 4 != 3);
        if (i == 20) add("sea", false, false, 150.0f, true);
        if (m < movers && (i % 2 == 1 || i >= 40)) {
            add("mover" + std::to_string(m), true, m % 3 != 0, m == 2 ? 45.0f : 3.5f, m % 4 == 1);
            ++m;
        }
    }

    std::set<std::pair<std::uint64_t, std::uint64_t>> touching;
    Journal expected;
    for (int pass = 0; pass < 120; ++pass) {
        for (SceneObject* o : objects)
            if (o->get<RigidBody>())
                o->transform().setPositionAndRotation(
                    o->transform().position() + Vec3{across(random) * 0.08f, 0, across(random) * 0.08f},
                    Quat::euler(0, float(pass) * 7, 0));
        if (pass % 17 == 5)
            if (SceneObject* o = objects[std::size_t(pass) % objects.size()]; !o->get<RigidBody>())
                o->transform().setPosition({across(random), 0, across(random)});
        if (pass % 23 == 7) colliders.back()->isTrigger = !colliders.back()->isTrigger;
        rt.triggers().run();
        std::set<std::pair<std::uint64_t, std::uint64_t>> now;
        for (Collider* a : colliders) {
            if (!a->body()) continue;
            for (Collider* b : colliders) {
                if (a == b || (!a->isTrigger && !b->isTrigger) || a->body() == b->body()) continue;
                if (b->body() && b->id() < a->id()) continue;
                if (!a->overlaps(*b)) continue;
                const auto key = a->id() < b->id() ? std::pair{a->id(), b->id()} : std::pair{b->id(), a->id()};
                now.insert(key);
                if (touching.count(key)) continue;
                expected.push_back(a->object().name() + ".trigger:" + b->object().name());
                expected.push_back(b->object().name() + ".trigger:" + a->object().name());
            }
        }
        touching = std::move(now);
    }
    const Journal seen = [&] {
        Journal out;
        for (const auto& entry : j)
            if (entry.find(".trigger:") != std::string::npos) out.push_back(entry);
        return out;
    }();
    EXPECT_GT(expected.size(), 100u);
    EXPECT_EQ(seen, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerCrowd,
                         ::testing::Values(CrowdCase{"few_moving", 14}, CrowdCase{"many_moving", 30}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace th::test
