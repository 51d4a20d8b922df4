/*
 * Checks that the emitter places particles on the surface of a sphere around its technique, each
 * flying straight away from the centre, and that a script can give the radius under two names.
 */
#include "nimbus/emitters/NBSphereSurfaceEmitter.h"

#include <gtest/gtest.h>

#include "NimbusScriptSupport.h"

namespace tessel::test {
namespace {

using NBSphereSurfaceEmitterTest = NimbusScriptTest;

TEST_F(NBSphereSurfaceEmitterTest, PlacesEveryParticleOnTheSphereFlyingOutwards) {
    NBParticleSystem3D* system = load("fx/scripts/sphere_surface.nimbus");
    ASSERT_NE(system, nullptr);
    // Moved off the origin, so that a placement which left out the technique's position would miss
    // the distance check below.
    techniqueOf(system, "Shell")->setPosition3D(Vec3(3, 4, 5));

    const std::vector<Emitted> emitted = run(system, "Shell", 5);

    ASSERT_GE(emitted.size(), 20u);
    for (const Emitted& particle : emitted) {
        const Vec3 offset = particle.position - Vec3(3, 4, 5);
        ASSERT_NEAR(offset.length(), 10.0f, 1e-3f);
        // Velocity 1 along the point's own unit vector.
        const Vec3 outwards = offset * 0.1f;
        // With a radius of 10, a tenth of the offset is a unit vector: offset (0, 10, 0) expects
        // the direction (0, 1, 0).
        EXPECT_NEAR(particle.direction.x, outwards.x, 1e-4f);
        EXPECT_NEAR(particle.direction.y, outwards.y, 1e-4f);
        EXPECT_NEAR(particle.direction.z, outwards.z, 1e-4f);
    }
}

TEST_F(NBSphereSurfaceEmitterTest, ReadsItsRadiusUnderBothNames) {
    NBParticleSystem3D* system = loadText("system S\n{\n technique T\n {\n  emitter SphereSurface A\n  {\n"
                                          "   radius 3\n  }\n  emitter SphereSurface B\n  {\n"
                                          "   sphere_surface_em_radius 4\n   radius nan\n  }\n }\n}\n");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* technique = techniqueOf(system, "T");

    auto* first = dynamic_cast<NBSphereSurfaceEmitter*>(technique->getEmitter("A"));
    auto* second = dynamic_cast<NBSphereSurfaceEmitter*>(technique->getEmitter("B"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(first->getRadius(), 3);
    // The later "radius nan" is not taken over, so the 4 read before it stays.
    EXPECT_FLOAT_EQ(second->getRadius(), 4);
}

} // namespace
} // namespace tessel::test
