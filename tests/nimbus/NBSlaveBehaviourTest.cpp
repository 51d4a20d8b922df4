/*
 * Checks the behaviour that ties one particle to another: while coupled, the slave takes over its
 * master's position and direction, and once the master is gone it drifts on by itself. The cases
 * that run a system load one script with the techniques Lead, Follow and Loner, start it, step
 * some frames and then read the coupling back through the behaviour attached to a live particle.
 * The start and the first frames must come before any lookup, as there are no particles and no
 * coupling until then. The last case drives a behaviour by hand on a particle outside any pool, so
 * that the effect of a single update can be seen.
 */
#include "nimbus/behaviours/NBSlaveBehaviour.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "NimbusScriptSupport.h"
#include "base/PoolManager.h"
#include "nimbus/core/NBBehaviourManager.h"

namespace tessel::test {
namespace {

// The helpers reach a behaviour through the particle that carries it, since the coupling is held
// per particle and not in the technique's template.
class NBSlaveBehaviourTest : public NimbusScriptTest {
protected:
    /// The live particles of the technique's visual pool.
    static std::vector<NBParticle3D*> alive(NBParticleSystem3D* technique) {
        // The list is copied, so the vector keeps its size and order when later frames expire or
        // emit particles. The pointers still lead to the pool's own records, whose contents go on
        // changing.
        std::vector<NBParticle3D*> particles;
        for (Particle3D* particle : technique->getParticlePool().getActiveDataList()) {
            particles.push_back(static_cast<NBParticle3D*>(particle));
        }
        return particles;
    }
    // Null unless the particle carries exactly one behaviour and that one is a slave behaviour, so
    // a particle that got a second behaviour fails the callers' checks too.
    static NBSlaveBehaviour* slaveOf(NBParticle3D* particle) {
        return particle->behaviours.size() == 1
                   ? dynamic_cast<NBSlaveBehaviour*>(particle->behaviours.front())
                   : nullptr;
    }
};

TEST_F(NBSlaveBehaviourTest, TheManagerKnowsOnlySlave) {
    NBBehaviourManager* manager = NBBehaviourManager::Instance();
    EXPECT_EQ(manager, NBBehaviourManager::Instance());
    NBBehaviour* behaviour = manager->createBehaviour("Slave");
    ASSERT_NE(behaviour, nullptr);
    // typeid of the dereferenced pointer gives the dynamic type, so a class derived from
    // NBSlaveBehaviour would fail here, where a dynamic_cast would let it pass.
    EXPECT_EQ(typeid(*behaviour), typeid(NBSlaveBehaviour));
    EXPECT_NE(manager->getTranslator("Slave"), nullptr);
    // A type word must match whole and in its case: "slave" differs only in the first letter and
    // "Slaves" only by one letter at the end, and both give null.
    for (const char* word : {"", "slave", "Slaves", "Master"}) {
        EXPECT_EQ(manager->createBehaviour(word), nullptr) << word;
        EXPECT_EQ(manager->getTranslator(word), nullptr) << word;
    }
}

TEST_F(NBSlaveBehaviourTest, ASectionMakesATemplateEveryParticleGetsAClearCloneOf) {
    NBParticleSystem3D* system = load("fx/scripts/slave_behaviour.nimbus");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* follow = techniqueOf(system, "Follow");
    ASSERT_NE(follow, nullptr);
    ASSERT_EQ(follow->getBehaviourTemplates().size(), 1u) << "an unknown type word makes nothing";
    NBBehaviour* slaveTemplate = follow->getBehaviourTemplates().front();
    EXPECT_EQ(slaveTemplate->getBehaviourType(), "Slave");
    EXPECT_EQ(slaveTemplate->getParticleSystem(), follow);
    auto* clone = dynamic_cast<NBSlaveBehaviour*>(slaveTemplate->clone());
    ASSERT_NE(clone, nullptr);
    // The master belongs to one particle's coupling, so a clone starts without one and gets it
    // later, when its particle is emitted.
    EXPECT_EQ(clone->getMasterParticle(), nullptr);
    EXPECT_EQ(clone->getBehaviourType(), "Slave");
}

TEST_F(NBSlaveBehaviourTest, ASlaveMovesWithItsMasterUntilTheMasterExpiresThenDrifts) {
    NBParticleSystem3D* system = load("fx/scripts/slave_behaviour.nimbus");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* lead = techniqueOf(system, "Lead");
    NBParticleSystem3D* follow = techniqueOf(system, "Follow");
    system->startParticleSystem();
    // The coupling starts with the slave technique's first frame; the master's first particle has none.
    step(0.1f, 2);
    std::vector<NBParticle3D*> slaves = alive(follow);
    ASSERT_FALSE(slaves.empty());
    NBParticle3D* slave = slaves.front();
    NBSlaveBehaviour* behaviour = slaveOf(slave);
    ASSERT_NE(behaviour, nullptr);
    NBParticle3D* master = behaviour->getMasterParticle();
    ASSERT_NE(master, nullptr);
    // A pool record is reused for later particles, so the pointer alone cannot tell whether it
    // still stands for the same particle. The emission count can, and is kept for the comparison
    // after the master has expired.
    const uint32_t emission = master->emissionCount;
    int followed = 0;
    // Ends when the coupling does, or after 20 frames (2 seconds) at the latest, so that a master
    // that never expires fails the assertion below and does not hang the test.
    for (int frame = 0; frame < 20 && behaviour->getMasterParticle() != nullptr; ++frame) {
        const Vec3 before = master->position;
        step(0.1f);
        // Asked again because the step just made may have ended the coupling, and then the slave
        // is no longer placed on the master.
        if (behaviour->getMasterParticle() != nullptr) {
            // Placed on the master, then moved by the master's direction in its own technique's pass.
            const Vec3 expected = master->position + master->direction * 0.1f;
            EXPECT_NEAR(slave->position.x, expected.x, 1e-4f);
            EXPECT_NEAR(slave->position.y, expected.y, 1e-4f);
            EXPECT_NEAR(slave->position.z, expected.z, 1e-4f);
            EXPECT_EQ(slave->direction, master->direction);
            EXPECT_NE(master->position, before) << "the master moves, and the slave with it";
            ++followed;
        }
    }
    // If the master expired in the first step, no position would have been compared at all; this
    // makes sure that at least one was.
    EXPECT_GE(followed, 1);
    ASSERT_EQ(behaviour->getMasterParticle(), nullptr) << "the coupling ends with the master";
    // The master's record is soon emitted again for a new particle (the pool holds four): the slave
    // does not jump to it, and moves on straight by its own direction.
    step(0.1f, 3);
    EXPECT_NE(master->emissionCount, emission) << "the record was reused";
    // Three positions at equal time steps: for straight and even motion the two differences agree,
    // whatever the speed is.
    const Vec3 p0 = slave->position;
    step(0.1f);
    const Vec3 p1 = slave->position;
    step(0.1f);
    const Vec3 p2 = slave->position;
    EXPECT_NE(p1, master->position);
    EXPECT_NEAR((p2 - p1).x, (p1 - p0).x, 1e-4f);
    EXPECT_GT((p1 - p0).x, 0.0f) << "the master's last direction, +x";
    // Lead still has live particles, so the coupling ended with the one master particle and not
    // because the whole technique ran dry.
    EXPECT_FALSE(lead->getParticlePool().getActiveDataList().empty());
}

TEST_F(NBSlaveBehaviourTest, AParticleOfAnOrdinaryEmitterHasNoMasterAndMovesOnItsOwn) {
    NBParticleSystem3D* system = load("fx/scripts/slave_behaviour.nimbus");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* loner = techniqueOf(system, "Loner");
    system->startParticleSystem();
    step(0.1f, 3);
    const std::vector<NBParticle3D*> particles = alive(loner);
    ASSERT_FALSE(particles.empty());
    for (NBParticle3D* particle : particles) {
        ASSERT_NE(slaveOf(particle), nullptr);
        // The behaviour is attached all the same; only its master is missing, and its update must
        // accept that.
        EXPECT_EQ(slaveOf(particle)->getMasterParticle(), nullptr);
    }
    EXPECT_GT(particles.front()->position.y, 0.0f);
}

TEST_F(NBSlaveBehaviourTest, ADestroyedMasterTechniqueLeavesNothingDangling) {
    NBParticleSystem3D* system = load("fx/scripts/slave_behaviour.nimbus");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* follow = techniqueOf(system, "Follow");
    system->startParticleSystem();
    step(0.1f, 2);
    std::vector<NBParticle3D*> slaves = alive(follow);
    ASSERT_FALSE(slaves.empty());
    NBSlaveBehaviour* behaviour = slaveOf(slaves.back());
    ASSERT_NE(behaviour, nullptr);
    ASSERT_NE(behaviour->getMasterParticle(), nullptr);
    const Vec3 held = slaves.back()->position;
    // The master technique leaves the system and is freed with its records.
    NBParticleSystem3D* lead = techniqueOf(system, "Lead");
    system->removeChild(lead);
    // An object still held by the autorelease pool would outlive removeChild. Clearing the pool
    // before the next step makes the behaviour meet a master that is really gone.
    PoolManager::getInstance()->getCurrentPool()->clear();
    step(0.1f, 3);
    EXPECT_EQ(behaviour->getMasterParticle(), nullptr);
    EXPECT_NE(slaves.back()->position, held) << "it drifts on by its own direction";
    EXPECT_EQ(alive(follow).size(), slaves.size()) << "and no new slave is made";
}

TEST_F(NBSlaveBehaviourTest, AMasterGivenBackByItsTechniqueEndsTheCoupling) {
    TestPointEmitter* emitter = nullptr;
    NBParticleSystem3D* master = makeEmittingTechnique(10.0f, 5.0f, 1.0f, &emitter, "Master");
    master->startParticleSystem();
    step(0.1f, 2);
    ASSERT_FALSE(alive(master).empty());
    NBParticle3D* masterParticle = alive(master).front();
    NBSlaveBehaviour* behaviour = NBSlaveBehaviour::create();
    behaviour->setMasterParticle(masterParticle, master);
    // A plain local particle, in no pool and with no emitter, so that only the direct calls of
    // updateBehaviour can move it.
    NBParticle3D slave;
    behaviour->updateBehaviour(&slave, 0.1f);
    EXPECT_EQ(slave.position, masterParticle->position);
    master->unPrepared();
    // Put away from the master on purpose: if the coupling were still in force, the next update
    // would overwrite this with the master's position.
    slave.position = Vec3(9, 9, 9);
    behaviour->updateBehaviour(&slave, 0.1f);
    EXPECT_EQ(behaviour->getMasterParticle(), nullptr);
    EXPECT_EQ(slave.position, Vec3(9, 9, 9));
}

} // namespace
} // namespace tessel::test
