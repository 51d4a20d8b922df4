/*
 * Checks the emitter that makes one particle for each particle another technique emits. The
 * scripts pair a master technique, Lead, with a technique Follow that holds the slave emitter. A
 * shared helper starts the system, lets one frame pass so that the coupling exists, then records
 * what both techniques emit over the same frames, which lets the cases compare the two lists by
 * index or by size. The slave emitter is itself a listener of its master technique, so several
 * cases read the master's listener list to see whether it is attached. The other cases cover a
 * full pool, names that match nothing, a technique that names itself, two techniques that follow
 * each other, and a removed slave technique.
 */
#include "nimbus/emitters/NBSlaveEmitter.h"

#include <gtest/gtest.h>

#include <string>

#include "NimbusScriptSupport.h"
#include "base/TextJoin.h"
#include "nimbus/core/NBVectorUtil.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

class NBSlaveEmitterTest : public NimbusScriptTest {
protected:
    /// A master technique "Lead" with the given emitters and a slave technique "Follow" with one slave
    /// emitter of the given properties.
    NBParticleSystem3D* loadPair(const std::string& leadEmitters, const std::string& slaveProperties) {
        // The first argument goes in as whole emitter blocks, the second only as the property
        // lines inside the block of the emitter Shadow.
        return loadText(tessel::joinText("system Pair\n{\n technique Lead\n {\n", leadEmitters,
                                         "\n }\n technique Follow\n {\n  emitter Slave Shadow\n  {\n",
                                         slaveProperties, "\n  }\n }\n}\n"));
    }
    /// Particles emitted in each technique during `frames` frames after the first.
    struct Counts {
        std::vector<Emitted> lead;
        std::vector<Emitted> follow;
    };
    Counts runPair(NBParticleSystem3D* system, int frames) {
        Counts counts;
        RecordingListener lead;
        RecordingListener follow;
        // The values are copied at the moment of emission, because the particle moves on in later
        // frames and its record can be reused. The emitter is kept as a pointer, so its name can
        // be read only while the system lives.
        const auto keep = [](std::vector<Emitted>* into) {
            return [into](NBParticle3D* p) {
                into->push_back({p->position, p->initialPosition, p->direction, p->color,
                                 p->textureCoordsCurrent, p->parentEmitter});
            };
        };
        lead.onEmitted = keep(&counts.lead);
        follow.onEmitted = keep(&counts.follow);
        system->startParticleSystem();
        // The coupling starts when the slave's technique first prepares, in its own first update,
        // after the master's: the master's first frame has no followers.
        step(0.1f);
        // Added only now so that the first frame's master particles, which have no followers, stay
        // out of both lists and the sizes can be compared directly.
        techniqueOf(system, "Lead")->addListener(&lead);
        techniqueOf(system, "Follow")->addListener(&follow);
        step(0.1f, frames);
        // Both listeners are locals of this function and the techniques outlive it, so they must
        // be taken off before the return. Otherwise the next emission would call an object that no
        // longer exists.
        techniqueOf(system, "Lead")->removeListener(&lead);
        techniqueOf(system, "Follow")->removeListener(&follow);
        return counts;
    }
};

TEST_F(NBSlaveEmitterTest, GivesOneParticlePerMasterParticleAtItsPositionAndDirection) {
    NBParticleSystem3D* system = load("fx/scripts/master_slave.nimbus");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* follow = techniqueOf(system, "Follow");
    ASSERT_NE(follow, nullptr);
    // The slave technique's own turn applies to the slave particles' directions only.
    techniqueOf(system, "Lead")->setPosition3D(Vec3(4, 0, 0));

    const Counts counts = runPair(system, 10);

    ASSERT_GE(counts.lead.size(), 5u);
    // An assertion and not an expectation, since the loop below reads the slave list with the
    // master list's index.
    ASSERT_EQ(counts.follow.size(), counts.lead.size());
    for (size_t i = 0; i < counts.lead.size(); ++i) {
        SCOPED_TRACE(i);
        // Compared exactly, without a tolerance: the slave particle takes over the master's
        // position as it is, though only the Lead technique was moved.
        EXPECT_EQ(counts.follow[i].position, counts.lead[i].position);
        EXPECT_EQ(counts.follow[i].initialPosition, counts.lead[i].position);
        // Velocity 1 times the master's velocity vector.
        EXPECT_EQ(counts.follow[i].direction, counts.lead[i].direction);
    }
    auto* slave = dynamic_cast<NBSlaveEmitter*>(follow->getEmitter("Shadow"));
    ASSERT_NE(slave, nullptr);
    EXPECT_FALSE(slave->isEnabled()) << "disabled between emissions";
    EXPECT_EQ(slave->getMasterTechniqueName(), "Lead");
    EXPECT_EQ(slave->getMasterEmitterName(), "Source");
}

TEST_F(NBSlaveEmitterTest, TurnsTheMastersDirectionByItsOwnTechnique) {
    NBParticleSystem3D* system = load("fx/scripts/master_slave.nimbus");
    ASSERT_NE(system, nullptr);
    // A quarter turn about z of the slave's technique alone.
    NBParticleSystem3D* follow = techniqueOf(system, "Follow");
    // Set before the start, so that every recorded slave particle is emitted with the turn in
    // place.
    follow->setRotation3D(Vec3(0, 0, 90));

    const Counts counts = runPair(system, 5);

    ASSERT_FALSE(counts.lead.empty());
    ASSERT_EQ(counts.follow.size(), counts.lead.size());
    const Quaternion turn = follow->getDerivedOrientation();
    for (size_t i = 0; i < counts.lead.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(counts.follow[i].position, counts.lead[i].position);
        const Vec3& master = counts.lead[i].direction;
        const Vec3 expected = NBVectorUtil::rotate(turn, master);
        const Vec3& slave = counts.follow[i].direction;
        EXPECT_NEAR(slave.x, expected.x, 1e-3f);
        EXPECT_NEAR(slave.y, expected.y, 1e-3f);
        EXPECT_NEAR(slave.z, expected.z, 1e-3f);
        // The master's direction (mostly along x) is turned, not copied.
        EXPECT_NEAR(slave.length(), master.length(), 1e-3f);
        // A quarter turn moves the tip of a vector of length L, lying across the z axis, by about
        // 1.414 L. A difference above 2 therefore needs a length of about 1.42 or more, while a
        // copied direction would give 0.
        EXPECT_GT((slave - master).length(), 2.0f);
    }
}

TEST_F(NBSlaveEmitterTest, DropsTheSlaveParticleWhileItsPoolIsFull) {
    // At a rate of 20 the master emits about 2 particles in each frame of 0.1 s, about 40 in the
    // 20 frames. The slave pool has 2 places, and each stays taken for 0.35 s, so most master
    // particles find it full.
    NBParticleSystem3D* system = loadText(
        "system Pair\n{\n technique Lead\n {\n  emitter Point Source\n  {\n   emission_rate 20\n"
        "   time_to_live 0.25\n  }\n }\n technique Follow\n {\n  visual_particle_quota 2\n"
        "  emitter Slave Shadow\n  {\n   master_technique_name Lead\n   time_to_live 0.35\n  }\n }\n}\n");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* follow = techniqueOf(system, "Follow");

    const Counts counts = runPair(system, 20);

    // Two at a time at most; as followers expire, later master particles get followers again.
    EXPECT_LE(follow->getAliveParticleCount(), 2u);
    EXPECT_GT(counts.follow.size(), 2u);
    // Fewer than the master's means that a particle refused by the full pool is lost and not made
    // up for later.
    EXPECT_LT(counts.follow.size(), counts.lead.size());
}

TEST_F(NBSlaveEmitterTest, EmitsNothingWithoutAMaster) {
    // Three ways to have no master: no technique named, a technique that does not exist, and a
    // real technique with an emitter name that does not exist. The rate of 50 in the first two
    // shows that the slave emits nothing by its own rate.
    for (const char* properties : {"emission_rate 50", "master_technique_name Nobody\n emission_rate 50",
                                   "master_technique_name Lead\n master_emitter_name Nobody"}) {
        SCOPED_TRACE(properties);
        NBParticleSystem3D* system = loadPair("  emitter Point Source\n  {\n  }", properties);
        ASSERT_NE(system, nullptr);

        const Counts counts = runPair(system, 10);

        // The master did emit, so the empty slave list does not come from a system that never ran.
        EXPECT_FALSE(counts.lead.empty());
        EXPECT_TRUE(counts.follow.empty());
    }
}

TEST_F(NBSlaveEmitterTest, FollowsEveryEmitterOfTheMasterOrOnlyTheNamedOne) {
    const std::string twoEmitters = "  emitter Point Source\n  {\n  }\n  emitter Point Other\n  {\n"
                                    "   emission_rate 20\n  }";
    struct Row {
        const char* name;
        const char* properties;
        bool onlySource;
    };
    const Row rows[] = {
        {"any emitter", "master_technique_name Lead", false},
        {"the named emitter", "master_technique_name Lead\n master_emitter_name Source", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NBParticleSystem3D* system = loadPair(twoEmitters, row.properties);
        ASSERT_NE(system, nullptr);

        const Counts counts = runPair(system, 10);

        // Splits the master's particles by emitter, which gives the expected count for the row
        // that names Source.
        size_t fromSource = 0;
        for (const Emitted& particle : counts.lead) {
            fromSource += particle.emitter->getName() == "Source" ? 1 : 0;
        }
        ASSERT_GT(fromSource, 0u);
        // Both emitters must have emitted. With particles from Source alone, the two rows would
        // expect the same number and could not be told apart.
        ASSERT_GT(counts.lead.size(), fromSource);
        EXPECT_EQ(counts.follow.size(), row.onlySource ? fromSource : counts.lead.size());
    }
}

TEST_F(NBSlaveEmitterTest, RefusesItsOwnTechniqueAsMaster) {
    // Created before the script is loaded, so that the message is caught whether it comes while
    // loading or while running.
    LogCapture logs;
    NBParticleSystem3D* system =
        loadText("system Solo\n{\n technique Lead\n {\n  emitter Point Source\n  {\n  }\n"
                 "  emitter Slave Echo\n  {\n   master_technique_name Lead\n  }\n }\n}\n");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* lead = techniqueOf(system, "Lead");

    const std::vector<Emitted> emitted = run(system, "Lead", 10);

    EXPECT_TRUE(logs.sawLineContaining("names its own technique as master: refused"));
    ASSERT_FALSE(emitted.empty());
    for (const Emitted& particle : emitted) {
        EXPECT_EQ(particle.emitter->getName(), "Source");
    }
    // A slave emitter that has found its master stands in the master's listener list; the empty
    // list shows that Echo was not attached.
    EXPECT_TRUE(lead->getListeners().empty());
}

TEST_F(NBSlaveEmitterTest, TwoSlavesOfEachOthersTechniquesStopAfterOneRound) {
    NBParticleSystem3D* system = loadText(
        "system Mutual\n{\n technique Lead\n {\n  emitter Point Source\n  {\n  }\n  emitter Slave Back\n  {\n"
        "   master_technique_name Follow\n  }\n }\n technique Follow\n {\n  emitter Slave Shadow\n  {\n"
        "   master_technique_name Lead\n  }\n }\n}\n");
    ASSERT_NE(system, nullptr);

    const Counts counts = runPair(system, 10);

    // Without this the comparison below would also hold for 0 and 0. As an example, 10 point
    // particles give 10 followers and 10 echoes, so 20 in Lead against 10 in Follow.
    ASSERT_GT(counts.follow.size(), 0u);
    // Each point particle gets one follower, whose own emission echoes once back into the master.
    EXPECT_EQ(counts.lead.size(), 2 * counts.follow.size());
}

TEST_F(NBSlaveEmitterTest, LeavesTheMasterWhenItsTechniqueGoes) {
    NBParticleSystem3D* system = load("fx/scripts/master_slave.nimbus");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* lead = techniqueOf(system, "Lead");
    system->startParticleSystem();
    step(0.1f, 3);
    // The one listener is the slave emitter of Follow; the test adds none of its own here.
    ASSERT_EQ(lead->getListeners().size(), 1u);

    // Stopping does not unprepare the disabled slave; dropping its technique still takes it off.
    system->removeChild(techniqueOf(system, "Follow"), true);
    endFrame();
    step(0.1f, 3);

    // Lead goes on emitting in the three frames after the removal, and an entry left in this list
    // would have been called for each new particle.
    EXPECT_TRUE(lead->getListeners().empty());
    // Lead is still alive and running, so its list is empty because the slave left and not because
    // the master stopped.
    EXPECT_GT(lead->getAliveParticleCount(), 0u);
}

TEST_F(NBSlaveEmitterTest, ACloneKeepsTheMastersNames) {
    NBSlaveEmitter* slave = NBSlaveEmitter::create();
    slave->setMasterTechniqueName("Lead");
    slave->setMasterEmitterName("Source");

    auto* copy = dynamic_cast<NBSlaveEmitter*>(slave->clone());

    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getMasterTechniqueName(), "Lead");
    EXPECT_EQ(copy->getMasterEmitterName(), "Source");
    EXPECT_TRUE(copy->isMasterEmitterNameSet());
    // A fresh emitter reports no name set, so the true value above comes from the copied name and
    // is not a default.
    EXPECT_FALSE(NBSlaveEmitter::create()->isMasterEmitterNameSet());
}

} // namespace
} // namespace tessel::test
