// One step of a truck's raycast vehicle: wheel rays, suspension, friction, wheel spin.
#include "kit/truck_vehicle.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

namespace th {

void TruckVehicle::castWheel(btWheelInfo& wheel, btRigidBody& ground) {
    btWheelInfo::RaycastInfo& ray = wheel.m_raycastInfo;
    const btScalar restLength = wheel.m_suspensionRestLength1;
    const btScalar rayLength = restLength + wheel.m_wheelsRadius;
    const btVector3 rayVector = ray.m_wheelDirectionWS * rayLength;
    const btVector3& source = ray.m_hardPointWS;
    ray.m_contactPointWS = source + rayVector;
    const btVector3& target = ray.m_contactPointWS;

    btVehicleRaycaster::btVehicleRaycasterResult hit;
    void* object = raycaster_->castRay(source, target, hit);
    ray.m_groundObject = nullptr;
    if (!object) {
        // No ground under the wheel: it hangs at rest length.
        ray.m_suspensionLength = restLength;
        wheel.m_suspensionRelativeVelocity = btScalar(0.0);
        ray.m_contactNormalWS = -ray.m_wheelDirectionWS;
        wheel.m_clippedInvContactDotSuspension = btScalar(1.0);
        return;
    }
    const btScalar fraction = hit.m_distFraction;
    ray.m_contactNormalWS = hit.m_hitNormalInWorld;
    ray.m_isInContact = true;
    // The ground is taken as fixed, whatever the ray hit (as the library does).
    ray.m_groundObject = &ground;

    const btScalar hitDistance = fraction * rayLength;
    ray.m_suspensionLength = hitDistance - wheel.m_wheelsRadius;
    // Kept within the suspension's travel.
    const btScalar minLength = restLength - wheel.m_maxSuspensionTravelCm * btScalar(0.01);
    const btScalar maxLength = restLength + wheel.m_maxSuspensionTravelCm * btScalar(0.01);
    if (ray.m_suspensionLength < minLength) ray.m_suspensionLength = minLength;
    if (ray.m_suspensionLength > maxLength) ray.m_suspensionLength = maxLength;

    ray.m_contactPointWS = hit.m_hitPointInWorld;
    const btScalar denominator = ray.m_contactNormalWS.dot(ray.m_wheelDirectionWS);
    const btVector3 relpos = ray.m_contactPointWS - getRigidBody()->getCenterOfMassPosition();
    const btVector3 chassisVelocity = getRigidBody()->getVelocityInLocalPoint(relpos);
    const btScalar projVel = ray.m_contactNormalWS.dot(chassisVelocity);
    if (denominator >= btScalar(-0.1)) {
        wheel.m_suspensionRelativeVelocity = btScalar(0.0);
        wheel.m_clippedInvContactDotSuspension = btScalar(1.0) / btScalar(0.1);
    } else {
        const btScalar inv = btScalar(-1.) / denominator;
        wheel.m_suspensionRelativeVelocity = projVel * inv;
        wheel.m_clippedInvContactDotSuspension = inv;
    }
}

void TruckVehicle::placeAxle(btWheelInfo& wheel) {
    // btRaycastVehicle::updateWheelTransform up to the basis, whose right-axis column is
    // (steering * rolling) * basis2's: the same products in the same order, for that column.
    updateWheelTransformsWS(wheel, false);
    const btVector3 up = -wheel.m_raycastInfo.m_wheelDirectionWS;
    const btVector3& right = wheel.m_raycastInfo.m_wheelAxleWS;
    const btMatrix3x3 steeringMat(btQuaternion(up, wheel.m_steering));
    const btMatrix3x3 rotatingMat(btQuaternion(right, -wheel.m_rotation));
    const btMatrix3x3 turned = steeringMat * rotatingMat;
    const btVector3 outward = -right;  // basis2's right-axis column
    btMatrix3x3& basis = wheel.m_worldTransform.getBasis();
    const int column = getRightAxis();
    for (int row = 0; row < 3; ++row)
        basis[row][column] = outward.x() * turned[row].x() + outward.y() * turned[row].y() +
                             outward.z() * turned[row].z();
}

void TruckVehicle::updateVehicle(btScalar step) {
    // Each wheel's mounting, from the chassis transform the step starts with, and its axle.
    for (int i = 0; i < getNumWheels(); i++) placeAxle(m_wheelInfo[i]);

    btRigidBody& chassis = *getRigidBody();
    btRigidBody& ground = getFixedBody();
    for (int i = 0; i < m_wheelInfo.size(); i++) castWheel(m_wheelInfo[i], ground);

    applySuspension(step);
    updateFriction(step);

    // Wheel spin: a wheel on the ground turns with the chassis's speed along the ground at its
    // mounting; one in the air keeps turning, a little slower each step.
    const int forwardAxis = getForwardAxis();
    for (int i = 0; i < m_wheelInfo.size(); i++) {
        btWheelInfo& wheel = m_wheelInfo[i];
        const btVector3 relpos = wheel.m_raycastInfo.m_hardPointWS - chassis.getCenterOfMassPosition();
        const btVector3 vel = chassis.getVelocityInLocalPoint(relpos);
        if (wheel.m_raycastInfo.m_isInContact) {
            const btTransform& chassisWorldTransform = getChassisWorldTransform();
            btVector3 fwd(chassisWorldTransform.getBasis()[0][forwardAxis],
                          chassisWorldTransform.getBasis()[1][forwardAxis],
                          chassisWorldTransform.getBasis()[2][forwardAxis]);
            const btScalar proj = fwd.dot(wheel.m_raycastInfo.m_contactNormalWS);
            fwd -= wheel.m_raycastInfo.m_contactNormalWS * proj;
            const btScalar proj2 = fwd.dot(vel);
            wheel.m_deltaRotation = (proj2 * step) / (wheel.m_wheelsRadius);
            wheel.m_rotation += wheel.m_deltaRotation;
        } else {
            wheel.m_rotation += wheel.m_deltaRotation;
        }
        wheel.m_deltaRotation *= btScalar(0.99);
    }
}

}  // namespace th
