// Shared pieces of the physics tests: a fixture with the director in place, and the small worlds the
// tests build (a static ground box and falling bodies) stepped with fixed frames.
#pragma once

#include <gtest/gtest.h>

#include "base/Director.h"
#include "math/Mat4.h"
#include "math/Vec3.h"
#include "physics3d/Physics3DRigidBody.h"
#include "physics3d/Physics3DShape.h"
#include "physics3d/Physics3DWorld.h"
#include "support/TesselTest.h"

namespace tessel::test {

/// One frame of the fixed simulation: exactly one engine sub-step per call.
inline constexpr float kFrameSeconds = Physics3DWorld::kFixedTimeStep;

/// The director (nodes need its scheduler) is made before the leak count starts.
class Physics3DTest : public TesselTest {
protected:
    void SetUp() override {
        Director::getInstance();
        TesselTest::SetUp();
    }
};

inline Mat4 translationTo(const Vec3& position) {
    Mat4 m;
    Mat4::createTranslation(position, &m);
    return m;
}

/// A rigid body of the shape at `position`, kept awake; mass 0 makes it static.
inline Physics3DRigidBody* makeBody(Physics3DShape* shape, float mass, const Vec3& position) {
    Physics3DRigidBodyDes des;
    des.mass = mass;
    des.shape = shape;
    des.originalTransform = translationTo(position);
    des.disableSleep = true;
    Physics3DRigidBody* body = Physics3DRigidBody::create(des);
    EXPECT_NE(body, nullptr);
    return body;
}

/// The static ground: a 20 x 1 x 20 box whose top face is the plane y = 0.5.
inline Physics3DRigidBody* makeGround() {
    return makeBody(Physics3DShape::createBox(Vec3(20, 1, 20)), 0.0f, Vec3(0, 0, 0));
}

inline void step(Physics3DWorld* world, int frames) {
    for (int i = 0; i < frames; ++i) {
        world->stepSimulate(kFrameSeconds);
    }
}

} // namespace tessel::test
