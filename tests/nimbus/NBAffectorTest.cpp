// The affector base: the weighting by age, the excluded emitters with the first-particle hook, its
// derived position and its copies.
#include "nimbus/core/NBAffector.h"

#include <gtest/gtest.h>

#include <numbers>

#include "NimbusTestSupport.h"

namespace tessel::test {
namespace {

using Specialisation = NBAffector::AffectSpecialisation;

class NBAffectorTest : public NimbusTest {};

TEST_F(NBAffectorTest, WeighsItsEffectByTheParticlesAge) {
    RecordingAffector* affector = RecordingAffector::create();
    NBParticle3D particle;
    particle.timeFraction = 0.75f;
    struct Row {
        Specialisation specialisation;
        float expected;
    };
    for (const Row& row : {Row{Specialisation::Default, 1.0f}, Row{Specialisation::TtlIncrease, 0.75f},
                           Row{Specialisation::TtlDecrease, 0.25f}}) {
        SCOPED_TRACE(int(row.specialisation));
        affector->setAffectSpecialisation(row.specialisation);
        EXPECT_FLOAT_EQ(affector->calculateAffectSpecialisationFactor(&particle), row.expected);
        // Without a particle there is no age to weigh by, so the factor is 1 in all three modes.
        EXPECT_EQ(affector->calculateAffectSpecialisationFactor(nullptr), 1.0f);
    }
}

// The third argument of process() marks the first particle. The hook runs for it before or despite
// the exclusion, which holds back only the update.
TEST_F(NBAffectorTest, LeavesTheParticlesOfExcludedEmittersAloneButStillRunsItsFirstParticleHook) {
    RecordingAffector* affector = RecordingAffector::create();
    affector->addEmitterToExclude("smoke");
    // Adding the same name again leaves one entry in the list.
    affector->addEmitterToExclude("smoke");
    EXPECT_EQ(affector->getEmittersToExclude(), (std::vector<std::string>{"smoke"}));

    TestPointEmitter* smoke = TestPointEmitter::create("smoke");
    TestPointEmitter* fire = TestPointEmitter::create("fire");
    NBParticle3D fromSmoke;
    fromSmoke.parentEmitter = smoke;
    NBParticle3D fromFire;
    fromFire.parentEmitter = fire;
    // No emitter is set on this one, so there is no name to compare with the excluded ones and it
    // is updated like a particle of "fire".
    NBParticle3D orphan;

    // An excluded particle that is also the first: the hook counts it, the update does not.
    affector->process(&fromSmoke, 0.1f, true);
    EXPECT_EQ(affector->firstCount, 1);
    EXPECT_EQ(affector->updateCount, 0);
    affector->process(&fromFire, 0.1f, false);
    affector->process(&orphan, 0.1f, false);
    // Neither later call passes the first flag, so this count stays at 1 while the updates rise to
    // 2.
    EXPECT_EQ(affector->firstCount, 1);
    EXPECT_EQ(affector->updateCount, 2);
    EXPECT_EQ(affector->lastParticle, &orphan);
}

// The position is scaled, then rotated, then moved by the technique: (1, 0, 0) times 3 is (3, 0,
// 0), a quarter turn about z makes it (0, 3, 0), and the technique at (0, 0, 4) brings it to (0,
// 3, 4). With no technique the own position comes back unchanged.
TEST_F(NBAffectorTest, ItsDerivedPositionFollowsTheTechnique) {
    RecordingAffector* affector = RecordingAffector::create();
    affector->setPosition({1, 0, 0});
    EXPECT_EQ(affector->getDerivedPosition(), (Vec3{1, 0, 0})) << "without a technique";

    NBParticleSystem3D* technique = makeTechnique();
    technique->addAffector(affector);
    technique->setPosition3D({0, 0, 4});
    technique->setRotationQuat(Quaternion(Vec3::UNIT_Z, float(std::numbers::pi / 2)));
    affector->notifyRescaled({3, 3, 3});
    const Vec3 derived = affector->getDerivedPosition();
    // Compared with a tolerance because a quarter turn in floats does not give an exact zero.
    EXPECT_NEAR(derived.x, 0.0f, 1e-4f);
    EXPECT_NEAR(derived.y, 3.0f, 1e-4f);
    EXPECT_NEAR(derived.z, 4.0f, 1e-4f);
}

TEST_F(NBAffectorTest, ACopyTakesTheBaseAttributesButNotTheMass) {
    NBParticleSystem3D* technique = makeTechnique();
    RecordingAffector* source = RecordingAffector::create("pull", nullptr);
    // Adding the source gives it a technique, which the copy is later expected to share.
    technique->addAffector(source);
    source->setPosition({1, 2, 3});
    source->setMass(7.0f);
    source->setEnabled(false);
    source->notifyRescaled({2, 2, 2});
    source->setAffectSpecialisation(Specialisation::TtlDecrease);
    source->addEmitterToExclude("a");

    RecordingAffector* copy = RecordingAffector::create();
    // An entry of the copy's own shows that copying replaces the list of excluded emitters;
    // appending would leave "old" beside "a".
    copy->addEmitterToExclude("old");
    source->copyAttributesTo(copy);
    EXPECT_EQ(copy->getName(), "pull");
    EXPECT_EQ(copy->getAffectorType(), RecordingAffector::kType);
    EXPECT_EQ(copy->getPosition(), (Vec3{1, 2, 3}));
    EXPECT_FALSE(copy->isEnabled());
    // The copy was never added to the technique itself, so this pointer can only come from
    // copyAttributesTo().
    EXPECT_EQ(copy->getTechnique(), technique);
    EXPECT_EQ(copy->getAffectorScale(), (Vec3{2, 2, 2}));
    EXPECT_EQ(copy->getAffectSpecialisation(), Specialisation::TtlDecrease);
    EXPECT_EQ(copy->getEmittersToExclude(), (std::vector<std::string>{"a"}));
    // The source weighs 7, yet the copy keeps the mass it had from its creation.
    EXPECT_EQ(copy->getMass(), 1.0f);
}

} // namespace
} // namespace tessel::test
