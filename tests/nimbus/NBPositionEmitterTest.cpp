/*
 * Loads small particle scripts, runs them for a number of frames and checks where the emitted
 * particles appear. The tests cover a list of positions emitted in order, a list picked from at
 * random, and an emitter with no list at all.
 */
#include "nimbus/emitters/NBPositionEmitter.h"

#include <gtest/gtest.h>

#include "NimbusScriptSupport.h"

namespace tessel::test {
namespace {

using NBPositionEmitterTest = NimbusScriptTest;

TEST_F(NBPositionEmitterTest, EmitsEachListedPositionOncePerStartInOrder) {
    NBParticleSystem3D* system = load("fx/scripts/position.nimbus");
    ASSERT_NE(system, nullptr);

    // The second start must give the same three particles, so the emitter has to begin its list
    // anew on each start.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        const std::vector<Emitted> emitted = run(system, "Spots", 10);

        ASSERT_EQ(emitted.size(), 3u);
        EXPECT_EQ(emitted[0].position, Vec3(1, 0, 0));
        EXPECT_EQ(emitted[1].position, Vec3(0, 2, 0));
        EXPECT_EQ(emitted[2].position, Vec3(0, 0, 3));
        EXPECT_EQ(emitted[2].initialPosition, Vec3(0, 0, 3));
    }
}

TEST_F(NBPositionEmitterTest, ReachesEveryEntryAtRandom) {
    // With velocity 0 a particle stays where it was emitted, so its x still tells which entry it
    // came from.
    NBParticleSystem3D* system = loadText(
        "system S\n{\n technique T\n {\n  emitter Position P\n  {\n   emission_rate 100\n   velocity 0\n"
        "   position 0 5 0\n   add_position 1 0 0\n   add_position 2 0 0\n   add_position 1 2\n  }\n }\n}\n");
    ASSERT_NE(system, nullptr);
    auto* emitter = dynamic_cast<NBPositionEmitter*>(firstEmitter(system));
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->getPositions().size(), 2u) << "'add_position 1 2' is rejected";
    EXPECT_TRUE(emitter->isRandomPosition());

    const std::vector<Emitted> emitted = run(system, "T", 5);

    ASSERT_GE(emitted.size(), 40u);
    int counts[2] = {0, 0};
    for (const Emitted& particle : emitted) {
        // The entries are offsets from the emitter's own position.
        ASSERT_FLOAT_EQ(particle.position.y, 5);
        ASSERT_TRUE(particle.position.x == 1 || particle.position.x == 2) << particle.position.x;
        ++counts[particle.position.x == 1 ? 0 : 1];
    }
    // With 40 or more even draws between two entries, five or fewer of one is very unlikely, so
    // the bound does not depend on a seed.
    EXPECT_GT(counts[0], 5);
    EXPECT_GT(counts[1], 5);
}

TEST_F(NBPositionEmitterTest, EmitsNothingWithoutPositions) {
    NBParticleSystem3D* system = loadText(
        "system S\n{\n technique T\n {\n  emitter Position P\n  {\n   emission_rate 100\n  }\n }\n}\n");
    ASSERT_NE(system, nullptr);

    EXPECT_TRUE(run(system, "T", 5).empty());
}

} // namespace
} // namespace tessel::test
