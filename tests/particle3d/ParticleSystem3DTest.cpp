// The basic particle system: its defaults, the state table with the update it schedules, the walk of
// the emitter and affectors over the pool, and the components it adopts.
#include "particle3d/ParticleSystem3D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Particle3DTestSupport.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "support/TesselTest.h"

namespace tessel::test {
namespace {

using State = ParticleSystem3D::State;

// The director (nodes need it) is made before the leak count starts; each system runs on a scheduler of
// the test's own, stepped by hand.
class ParticleSystem3DTest : public TesselTest {
protected:
    void SetUp() override {
        Director::getInstance();
        TesselTest::SetUp();
        // The scheduler is made after the base set-up, so the leak count includes it; TearDown has
        // to release it before the base tear-down runs.
        scheduler = new Scheduler();
    }
    void TearDown() override {
        scheduler->release();
        TesselTest::TearDown();
    }
    // A running node, so that its scheduled update is not held paused.
    PooledSystem* makeSystem(int particles) {
        PooledSystem* system = PooledSystem::create(particles);
        // The scheduler is swapped in before anything starts, so the update that
        // startParticleSystem schedules lands on the one the test steps by hand.
        system->setScheduler(scheduler);
        system->onEnter();
        return system;
    }
    // Undoes makeSystem and cleans the node up, so that a system still Running or Paused does not
    // stay scheduled when the test ends.
    static void finish(ParticleSystem3D* system) {
        system->onExit();
        system->cleanup();
    }
    Scheduler* scheduler = nullptr;
};

TEST_F(ParticleSystem3DTest, ANewSystemIsStoppedWithTheDefaults) {
    ParticleSystem3D* system = ParticleSystem3D::create();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getState(), State::Stopped);
    EXPECT_EQ(system->getParticleQuota(), 0u);
    // The inner parentheses are needed: the preprocessor would split the braced value at its comma
    // and see three macro arguments.
    EXPECT_EQ(system->getBlendFunc(), (BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_FALSE(system->isKeepLocal());
    EXPECT_TRUE(system->isEnabled());
    EXPECT_EQ(system->getEmitter(), nullptr);
    EXPECT_EQ(system->getRender(), nullptr);
    EXPECT_TRUE(system->getAffectors().empty());
    EXPECT_EQ(system->getAliveParticleCount(), 0u);

    // The blend function is reached through either base.
    BlendProtocol* blending = system;
    blending->setBlendFunc(BlendFunc::ADDITIVE);
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::ADDITIVE);
}

TEST_F(ParticleSystem3DTest, FollowsTheStateTableAndSchedulesTheUpdateWhileNotStopped) {
    enum class Op { Start, Stop, Pause, Resume };
    struct Row {
        const char* name;
        State from;
        Op op;
        State to;
        // Start and resume both turn Paused into Running, but only start notifies the render: 1
        // for "start paused", 0 for "resume paused".
        int starts; // render notices caused by the operation
        int stops;
    };
    const Row rows[] = {
        {"start stopped", State::Stopped, Op::Start, State::Running, 1, 0},
        {"start running", State::Running, Op::Start, State::Running, 0, 0},
        {"start paused", State::Paused, Op::Start, State::Running, 1, 0},
        {"stop stopped", State::Stopped, Op::Stop, State::Stopped, 0, 0},
        {"stop running", State::Running, Op::Stop, State::Stopped, 0, 1},
        {"stop paused", State::Paused, Op::Stop, State::Stopped, 0, 1},
        {"pause stopped", State::Stopped, Op::Pause, State::Stopped, 0, 0},
        {"pause running", State::Running, Op::Pause, State::Paused, 0, 0},
        {"pause paused", State::Paused, Op::Pause, State::Paused, 0, 0},
        {"resume stopped", State::Stopped, Op::Resume, State::Stopped, 0, 0},
        {"resume running", State::Running, Op::Resume, State::Running, 0, 0},
        {"resume paused", State::Paused, Op::Resume, State::Running, 0, 0},
    };
    // Three states times four operations give twelve rows, and each runs on a fresh system. The
    // system is brought to its starting state through its own methods, so a broken start or pause
    // ends the test at the ASSERT on the state.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> log;
        PooledSystem* system = makeSystem(2);
        system->setEmitter(RecordingEmitter::create(&log));
        CountingRender* render = CountingRender::create();
        system->setRender(render);
        // Paused is reached by way of Running, since pausing a stopped system leaves it Stopped.
        if (row.from != State::Stopped) {
            system->startParticleSystem();
        }
        if (row.from == State::Paused) {
            system->pauseParticleSystem();
        }
        ASSERT_EQ(system->getState(), row.from);
        // The set-up may already have caused notices, so only differences count: for "start
        // paused" the counter goes from 1 to 2, which gives the 1 in the table.
        const int startsBefore = render->startCount;
        const int stopsBefore = render->stopCount;

        switch (row.op) {
        case Op::Start:
            system->startParticleSystem();
            break;
        case Op::Stop:
            system->stopParticleSystem();
            break;
        case Op::Pause:
            system->pauseParticleSystem();
            break;
        case Op::Resume:
            system->resumeParticleSystem();
            break;
        }
        EXPECT_EQ(system->getState(), row.to);
        EXPECT_EQ(render->startCount - startsBefore, row.starts);
        EXPECT_EQ(render->stopCount - stopsBefore, row.stops);
        // A render that was never told to stop is still visible, so "stop stopped" ends Stopped
        // with stopCount 0 and a visible render, while "stop running" ends hidden.
        EXPECT_EQ(render->isVisible(), row.to != State::Stopped || render->stopCount == 0);

        // One frame: the update runs while scheduled (not Stopped) and touches particles only while
        // Running.
        scheduler->update(0.1f);
        // A paused system still gets its update call, so updateCount is 1 while the log stays
        // empty. A running one logs two entries: one emitter call for each of its two particles.
        EXPECT_EQ(system->updateCount, row.to == State::Stopped ? 0 : 1);
        EXPECT_EQ(log.size(), row.to == State::Running ? 2u : 0u);
        finish(system);
    }
}

TEST_F(ParticleSystem3DTest, AnUpdateWalksTheParticlesOldestFirstWithTheEmitterThenEachAffector) {
    std::vector<std::string> log;
    PooledSystem* system = makeSystem(3);
    system->setEmitter(RecordingEmitter::create(&log));
    RecordingAffector* first = RecordingAffector::create("first", &log);
    system->addAffector(first);
    system->addAffector(RecordingAffector::create("second", &log));
    system->addAffector(first); // already there
    system->addAffector(nullptr);
    // Four adds leave two entries: the repeat and the null are dropped. A second entry for the
    // same affector would run it twice on each particle.
    ASSERT_EQ(system->getAffectors().size(), 2u);
    EXPECT_EQ(first->getParticleSystem(), system);

    system->startParticleSystem();
    // Calling update directly gives exactly one walk: 3 particles times an emitter and two
    // affectors make 9 entries, grouped by particle and not by affector.
    system->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"emitter 0", "first 0", "second 0", "emitter 1", "first 1",
                                             "second 1", "emitter 2", "first 2", "second 2"}));

    // Without an emitter the affectors still run.
    log.clear();
    system->setEmitter(nullptr);
    system->update(0.1f);
    EXPECT_EQ(log.size(), 6u);
    EXPECT_EQ(log.front(), "first 0");

    // Dropped affectors no longer point at the system.
    first->retain();
    system->removeAllAffectors();
    EXPECT_TRUE(system->getAffectors().empty());
    EXPECT_EQ(first->getParticleSystem(), nullptr);
    first->release();
    finish(system);
}

TEST_F(ParticleSystem3DTest, DrawsThroughItsRenderOnlyWithLiveParticles) {
    struct Row {
        const char* name;
        int particles; // -1: the base system, which has no particles of its own
        bool withRender;
        int renders;
    };
    const Row rows[] = {
        {"the base system never draws", -1, true, 0},
        {"no live particle", 0, true, 0},
        {"live particles and a render", 3, true, 1},
        {"live particles without a render", 3, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ParticleSystem3D* system = row.particles < 0
                                       ? ParticleSystem3D::create()
                                       : static_cast<ParticleSystem3D*>(PooledSystem::create(row.particles));
        // Made even for the row that does not attach it, so that its counter can be read there and
        // must stay 0.
        CountingRender* render = CountingRender::create();
        if (row.withRender) {
            system->setRender(render);
        }
        // No system here is ever started, so the third row also shows that drawing goes by live
        // particles and not by the state.
        system->draw(Director::getInstance()->getRenderer(), Mat4::IDENTITY, 0);
        EXPECT_EQ(render->renderCount, row.renders);
        if (row.renders > 0) {
            EXPECT_EQ(render->lastSystem, system);
        }
    }
}

TEST_F(ParticleSystem3DTest, AdoptsOneRenderAndOneEmitterAtATime) {
    ParticleSystem3D* system = ParticleSystem3D::create();
    CountingRender* render = CountingRender::create();
    // The count before adoption is the baseline. It is used for the emitter further down as well,
    // which relies on both kinds of object starting with the same count.
    const unsigned int alone = render->getReferenceCount();
    system->setRender(render);
    EXPECT_EQ(render->getReferenceCount(), alone + 1);
    EXPECT_EQ(render->getParticleSystem(), system);
    system->setRender(render); // the current one: no second reference
    EXPECT_EQ(render->getReferenceCount(), alone + 1);

    CountingRender* next = CountingRender::create();
    system->setRender(next);
    EXPECT_EQ(render->getReferenceCount(), alone);
    EXPECT_EQ(render->getParticleSystem(), nullptr);
    EXPECT_EQ(system->getRender(), next);
    system->setRender(nullptr);
    EXPECT_EQ(system->getRender(), nullptr);
    EXPECT_EQ(next->getParticleSystem(), nullptr);

    std::vector<std::string> log;
    RecordingEmitter* emitter = RecordingEmitter::create(&log);
    system->setEmitter(emitter);
    EXPECT_EQ(emitter->getParticleSystem(), system);
    EXPECT_EQ(emitter->getReferenceCount(), alone + 1);
    // The system goes first: the emitter, still held here, no longer points at it.
    emitter->retain();
    system->retain();
    // endFrame drops the references that creation left behind, so the release below is the
    // system's last and destroys it. The emitter had the system's reference and the one taken
    // here; the 1 that remains is the latter.
    endFrame();
    system->release();
    EXPECT_EQ(emitter->getParticleSystem(), nullptr);
    EXPECT_EQ(emitter->getReferenceCount(), 1u);
    emitter->release();
}

} // namespace
} // namespace tessel::test
