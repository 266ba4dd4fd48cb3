// A truck's springs and tyre grip in a step: btRaycastVehicle::updateSuspension and
// updateFriction with the library's floating-point operations in the library's order.
//
// The library's friction step resizes and fills four member arrays every step, reads each
// wheel's transform through an out-of-line call, and works out each contact's impulses in
// resolveSingleBilateral and calcRollingFriction, out of our binary, with the ground's share
// of every figure. Here the per-wheel values live on the stack, the arithmetic is inline, the
// chassis's transform and mass are read once, and on still ground (the fixed body every
// wheel ray reports) the ground's share, all zeros, is left out. Not kept: the Jacobian's
// relative velocity in resolveSingleBilateral (worked out, then overwritten), the four arrays
// (scratch the library never reads back) and the side impulse handed to the still ground (a
// body with no mass ignores it). On any other ground the library's step runs.
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <array>
#include <cmath>

#include "kit/truck_vehicle.h"

// The library's scale of every side impulse (1 unless a program changes it); a global of
// btRaycastVehicle.cpp that no header declares.
extern btScalar sideFrictionStiffness2;

namespace th {
namespace {

// A body that no impulse moves and that does not move: what the wheels stand on (the
// library's fixed body). Its share of every figure below is zero: a zero velocity, mass and
// inertia add nothing to the chassis's (at most they turn a zero's sign, which no result of
// the step can show: the impulses are compared with zero, squared or applied only when not
// zero).
bool isStill(const btRigidBody& body) {
    const btVector3 zero(0, 0, 0);
    const btMatrix3x3& inertia = body.getInvInertiaTensorWorld();
    const btVector3& at = body.getCenterOfMassPosition();
    // At a finite place, too: a zero times an infinite distance would not be zero.
    return body.getInvMass() == btScalar(0.) && body.getInvInertiaDiagLocal() == zero && inertia[0] == zero &&
           inertia[1] == zero && inertia[2] == zero && body.getLinearVelocity() == zero &&
           body.getAngularVelocity() == zero && std::isfinite(at.x()) && std::isfinite(at.y()) &&
           std::isfinite(at.z());
}

// The chassis as the friction step reads it before it applies anything; its transform and
// mass do not change during the step (the impulses change its velocities only).
struct ChassisFrame {
    ChassisFrame(const btRigidBody& chassis, int upAxis)
        : centre(chassis.getCenterOfMassPosition()),
          up(chassis.getCenterOfMassTransform().getBasis().getColumn(upAxis)),
          world2A(chassis.getCenterOfMassTransform().getBasis().transpose()),
          invInertiaDiagLocal(chassis.getInvInertiaDiagLocal()),
          invMass(chassis.getInvMass()) {}
    btVector3 centre;
    btVector3 up;         // the chassis's up axis in the world
    btMatrix3x3 world2A;  // world to chassis, as btJacobianEntry takes it
    btVector3 invInertiaDiagLocal;
    btScalar invMass;
};

// resolveSingleBilateral (btContactConstraint.cpp) between the chassis and still ground, with
// a zero distance: the impulse along normal that takes away a fifth of the contact point's
// speed along it. rel_pos1 is the point from the chassis's centre, vel its velocity there.
btScalar bilateralImpulse(const ChassisFrame& chassis, const btVector3& rel_pos1, const btVector3& vel,
                          const btVector3& normal) {
    const btScalar normalLenSqr = normal.length2();
    if (normalLenSqr > btScalar(1.1)) return btScalar(0.);
    // btJacobianEntry's diagonal.
    const btVector3 aJ = chassis.world2A * (rel_pos1.cross(normal));
    const btVector3 minvJtA = chassis.invInertiaDiagLocal * aJ;
    const btScalar jacDiagAB = chassis.invMass + minvJtA.dot(aJ);
    const btScalar jacDiagABInv = btScalar(1.) / jacDiagAB;

    const btScalar rel_vel = normal.dot(vel);
    const btScalar contactDamping = btScalar(0.2);
    return -contactDamping * rel_vel * jacDiagABInv;
}

// calcRollingFriction with btWheelContactPoint's constructor (btRaycastVehicle.cpp) between
// the chassis and still ground: the impulse along direction that stops the wheel's share of
// the rolling, within maxImpulse.
btScalar rollingImpulse(const btRigidBody& chassis, const btVector3& pos, const btVector3& vel,
                        const btVector3& direction, btScalar maxImpulse, int numWheelsOnGround) {
    const btScalar denom0 = chassis.computeImpulseDenominator(pos, direction);
    const btScalar relaxation = 1.f;
    const btScalar jacDiagABInv = relaxation / denom0;
    const btScalar vrel = direction.dot(vel);
    btScalar j1 = -vrel * jacDiagABInv / btScalar(numWheelsOnGround);
    btSetMin(j1, maxImpulse);
    btSetMax(j1, -maxImpulse);
    return j1;
}

// What the friction step works out for one wheel before it applies anything.
struct WheelGrip {
    btVector3 axle;     // the axle in the ground's plane, the side impulse's direction
    btVector3 forward;  // along the ground across the axle, the rolling impulse's direction
    btScalar sideImpulse;
    btScalar forwardImpulse;
};

}  // namespace

void TruckVehicle::applySuspension(btScalar step) {
    // updateSuspension's spring and damper, then updateVehicle's impulse of each wheel: each
    // wheel's force reads only its own ray's figures, so the two loops are one here.
    btRigidBody& chassis = *getRigidBody();
    const btScalar chassisMass = btScalar(1.) / chassis.getInvMass();
    for (int i = 0; i < m_wheelInfo.size(); i++) {
        btWheelInfo& wheel = m_wheelInfo[i];
        if (wheel.m_raycastInfo.m_isInContact) {
            const btScalar length_diff = wheel.m_suspensionRestLength1 - wheel.m_raycastInfo.m_suspensionLength;
            btScalar force = wheel.m_suspensionStiffness * length_diff * wheel.m_clippedInvContactDotSuspension;
            const btScalar projected_rel_vel = wheel.m_suspensionRelativeVelocity;
            const btScalar susp_damping = projected_rel_vel < btScalar(0.0) ? wheel.m_wheelsDampingCompression
                                                                              : wheel.m_wheelsDampingRelaxation;
            force -= susp_damping * projected_rel_vel;
            wheel.m_wheelsSuspensionForce = force * chassisMass;
            if (wheel.m_wheelsSuspensionForce < btScalar(0.)) wheel.m_wheelsSuspensionForce = btScalar(0.);
        } else {
            wheel.m_wheelsSuspensionForce = btScalar(0.0);
        }

        btScalar suspensionForce = wheel.m_wheelsSuspensionForce;
        if (suspensionForce > wheel.m_maxSuspensionForce) suspensionForce = wheel.m_maxSuspensionForce;
        const btVector3 impulse = wheel.m_raycastInfo.m_contactNormalWS * suspensionForce * step;
        const btVector3 relpos = wheel.m_raycastInfo.m_contactPointWS - chassis.getCenterOfMassPosition();
        chassis.applyImpulse(impulse, relpos);
    }
}

bool TruckVehicle::standsOnStillGround() const {
    const btRigidBody* checked = nullptr;
    for (int i = 0; i < m_wheelInfo.size(); i++) {
        const auto* ground = static_cast<const btRigidBody*>(m_wheelInfo[i].m_raycastInfo.m_groundObject);
        if (!ground || ground == checked) continue;
        if (!isStill(*ground)) return false;
        checked = ground;
    }
    return true;
}

void TruckVehicle::updateFriction(btScalar timeStep) {
    const int numWheel = getNumWheels();
    if (!numWheel) return;
    if (numWheel > kMaxGripWheels || !standsOnStillGround()) {
        btRaycastVehicle::updateFriction(timeStep);
        return;
    }
    btRigidBody& chassis = *getRigidBody();
    const ChassisFrame frame(chassis, getUpAxis());
    std::array<WheelGrip, kMaxGripWheels> grips;

    int numWheelsOnGround = 0;
    for (int i = 0; i < numWheel; i++) {
        if (m_wheelInfo[i].m_raycastInfo.m_groundObject) numWheelsOnGround++;
        grips[i].sideImpulse = btScalar(0.);
        grips[i].forwardImpulse = btScalar(0.);
    }

    // The side impulse that keeps each wheel from sliding sideways, and the rolling impulse
    // along the ground: both read the chassis as the suspension left it, so one loop does
    // both (the library's second and third loops), from one velocity at the contact.
    const btScalar sideFactor = btScalar(1.);
    const btScalar fwdFactor = 0.5;
    bool sliding = false;
    const int rightAxis = getRightAxis();
    for (int i = 0; i < numWheel; i++) {
        btWheelInfo& wheel = m_wheelInfo[i];
        WheelGrip& grip = grips[i];
        wheel.m_skidInfo = btScalar(1.);
        if (!wheel.m_raycastInfo.m_groundObject) continue;

        const btMatrix3x3& wheelBasis0 = wheel.m_worldTransform.getBasis();
        grip.axle = -btVector3(wheelBasis0[0][rightAxis], wheelBasis0[1][rightAxis], wheelBasis0[2][rightAxis]);
        const btVector3& surfNormalWS = wheel.m_raycastInfo.m_contactNormalWS;
        const btScalar proj = grip.axle.dot(surfNormalWS);
        grip.axle -= surfNormalWS * proj;
        grip.axle = grip.axle.normalize();
        grip.forward = surfNormalWS.cross(grip.axle);
        grip.forward.normalize();

        const btVector3& contact = wheel.m_raycastInfo.m_contactPointWS;
        const btVector3 rel_pos1 = contact - frame.centre;
        const btVector3 vel = chassis.getVelocityInLocalPoint(rel_pos1);
        grip.sideImpulse = bilateralImpulse(frame, rel_pos1, vel, grip.axle);
        grip.sideImpulse *= sideFrictionStiffness2;

        btScalar rollingFriction = 0.f;
        if (wheel.m_engineForce != 0.f) {
            rollingFriction = wheel.m_engineForce * timeStep;
        } else {
            const btScalar defaultRollingFrictionImpulse = 0.f;
            const btScalar maxImpulse = wheel.m_brake ? wheel.m_brake : defaultRollingFrictionImpulse;
            rollingFriction = rollingImpulse(chassis, contact, vel, grip.forward, maxImpulse, numWheelsOnGround);
        }

        // More impulse than the tyre's grip gives: the wheel skids, and both impulses shrink.
        const btScalar maximp = wheel.m_wheelsSuspensionForce * timeStep * wheel.m_frictionSlip;
        const btScalar maximpSide = maximp;
        const btScalar maximpSquared = maximp * maximpSide;
        grip.forwardImpulse = rollingFriction;
        const btScalar x = grip.forwardImpulse * fwdFactor;
        const btScalar y = grip.sideImpulse * sideFactor;
        const btScalar impulseSquared = (x * x + y * y);
        if (impulseSquared > maximpSquared) {
            sliding = true;
            const btScalar factor = maximp / btSqrt(impulseSquared);
            wheel.m_skidInfo *= factor;
        }
    }

    // The impulses, in the library's order: a wheel's rolling impulse, then its side impulse,
    // brought nearer the chassis's centre by the roll influence.
    for (int i = 0; i < numWheel; i++) {
        btWheelInfo& wheel = m_wheelInfo[i];
        WheelGrip& grip = grips[i];
        if (sliding && grip.sideImpulse != btScalar(0.) && wheel.m_skidInfo < btScalar(1.)) {
            grip.forwardImpulse *= wheel.m_skidInfo;
            grip.sideImpulse *= wheel.m_skidInfo;
        }
        btVector3 rel_pos = wheel.m_raycastInfo.m_contactPointWS - frame.centre;
        if (grip.forwardImpulse != btScalar(0.)) chassis.applyImpulse(grip.forward * grip.forwardImpulse, rel_pos);
        if (grip.sideImpulse != btScalar(0.)) {
            const btVector3 sideImp = grip.axle * grip.sideImpulse;
            // The library's ROLLING_INFLUENCE_FIX: the height is taken along the chassis's up.
            rel_pos -= frame.up * (frame.up.dot(rel_pos) * (1.f - wheel.m_rollInfluence));
            chassis.applyImpulse(sideImp, rel_pos);
        }
    }
}

}  // namespace th
