// What makes one truck different from another: body, wheels, suspension, engine, price and the
// three upgrade tables. Read from assets/trucks.json by the truck catalogue.
#pragma once

#include <string>
#include <vector>

#include "engine/math.h"
#include "kit/bullet_world.h"

namespace th {

struct TruckModel {
    std::string name = "Truck";
    int price = 0;  // coins in the garage; truck 0 is free

    float mass = 1600.0f;  // kg
    Vec3 chassisHalfExtents{1.0f, 0.55f, 2.3f};
    // Height of the body box centre above the centre of mass: a centre of mass below the box
    // keeps a tall truck on its wheels in turns.
    float chassisLift = 0.25f;
    float wheelRadius = 0.45f;
    float wheelWidth = 0.35f;
    float wheelBase = 3.0f;          // front axle to rear axle
    float track = 1.8f;              // left wheel to right wheel
    float connectionHeight = -0.1f;  // suspension tops relative to the centre of mass

    float suspensionRestLength = 0.5f;
    float suspensionStiffness = 30.0f;  // per unit of mass; static sag is 9.81 / (4 x stiffness) metres
    float dampingCompression = 4.4f;
    float dampingRelaxation = 2.3f;
    float suspensionTravelCm = 30.0f;
    float frictionSlip = 1.2f;  // tyre grip
    float rollInfluence = 0.1f;

    float enginePower = 7000.0f;  // drive force in newtons, shared by the four wheels
    float topSpeed = 70.0f;       // km/h
    float reverseSpeed = 20.0f;   // km/h
    float brakeForce = 9000.0f;   // newtons, shared by the four wheels
    float maxSteerAngle = 32.0f;  // degrees at the front wheels, at low speed

    // Upgrade tables, indexed by the bought level (0 = nothing bought).
    std::vector<float> engineTable;  // engine power (N) per engine level
    std::vector<float> speedTable;   // top speed (km/h) per speed level
    std::vector<float> fuelTable;    // seconds per fuel unit drained, per fuel level (higher lasts longer)

    VehicleSetup vehicleSetup() const {
        VehicleSetup s;
        const float x = 0.5f * track, z = 0.5f * wheelBase;
        s.wheels = {{{-x, connectionHeight, z}, true},
                    {{x, connectionHeight, z}, true},
                    {{-x, connectionHeight, -z}, false},
                    {{x, connectionHeight, -z}, false}};
        s.wheelRadius = wheelRadius;
        s.suspensionRestLength = suspensionRestLength;
        s.suspensionStiffness = suspensionStiffness;
        s.dampingCompression = dampingCompression;
        s.dampingRelaxation = dampingRelaxation;
        s.suspensionTravelCm = suspensionTravelCm;
        s.maxSuspensionForce = mass * 9.81f * 3.0f;  // a landing may carry three times the weight per wheel
        s.frictionSlip = frictionSlip;
        s.rollInfluence = rollInfluence;
        return s;
    }
    // Height of the truck's origin above flat ground when it rests on its wheels.
    float rideHeight() const {
        const float sag = 9.81f / (4.0f * suspensionStiffness);
        return -connectionHeight + suspensionRestLength - sag + wheelRadius;
    }
    // Where to create the truck above the ground: a little above its ride height, so it settles.
    float spawnHeight() const { return rideHeight() + 0.2f; }
};

}  // namespace th
