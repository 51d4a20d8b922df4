// The technique's frame: emission into the pools (dropped past the free records, spread over the frame),
// life and expiry, the speed limit, particles kept local to a moving technique or parent, the stop that
// lets particles finish, restarts, the order in which components see particles, observers and flags,
// emitted emitters, listeners, and a technique without emitters.
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

#include "NimbusTestSupport.h"

namespace tessel::test {
namespace {

using State = ParticleSystem3D::State;
using Type = NBParticle3D::ParticleType;

class NBParticleSystem3DUpdateTest : public NimbusTest {
protected:
    // Copies the active list of the visual pool into typed pointers, in pool order. The
    // static_cast holds only while that pool's records are NBParticle3D. Emitter particles sit in
    // pools of their own and do not show up here. Callers rely on the order: index 0 is the oldest
    // particle and newcomers follow. The result is a snapshot, so it must be taken again after a
    // step, which may emit or expire particles.
    static std::vector<const NBParticle3D*> live(const NBParticleSystem3D* technique) {
        std::vector<const NBParticle3D*> particles;
        for (const Particle3D* record : technique->getParticlePool().getActiveDataList()) {
            particles.push_back(static_cast<const NBParticle3D*>(record));
        }
        return particles;
    }
};

// A forced emitter asks for its whole rate in one go, here 10, and then emits no more. With a life
// of 0.25 s the 4 granted particles are gone in the third frame of 0.125 s. Had the other 6 been
// kept waiting, they would have taken the freed records, and some would still be alive in the
// fifth frame, where the test expects none.
TEST_F(NBParticleSystem3DUpdateTest, DropsWhatItCannotEmitForWantOfRecords) {
    TestPointEmitter* emitter = nullptr;
    NBParticleSystem3D* technique = makeEmittingTechnique(10.0f, 0.25f, 0.0f, &emitter);
    emitter->setForceEmission(true);
    technique->setParticleQuota(4);
    technique->startParticleSystem();
    step(0.125f);
    EXPECT_EQ(technique->getAliveParticleCount(), 4u) << "10 asked, 4 free";
    step(0.125f, 4);
    EXPECT_EQ(technique->getAliveParticleCount(), 0u) << "the other 6 were dropped, not queued";
}

// The scale velocity 2 and the scale 0.5 cancel to 1. Leaving the first out of the advance would
// halve the heights and leaving out the second would double them, so the test needs both factors
// to be applied.
TEST_F(NBParticleSystem3DUpdateTest, SpreadsTheParticlesOfAFrameAlongTheirDirections) {
    NBParticleSystem3D* technique = makeEmittingTechnique(40.0f, 5.0f, 10.0f, nullptr);
    technique->setScaleVelocity(2.0f);
    technique->setScale(0.5f);
    technique->startParticleSystem();
    step(0.1f);
    std::vector<float> heights;
    for (const NBParticle3D* particle : live(technique)) {
        heights.push_back(particle->position.y);
        EXPECT_EQ(particle->eventFlags, 0u) << "the Emitted bit lasts the frame of emission only";
    }
    // The k-th of 4 is advanced k * 0.025 s at speed 10, times the scale velocity 2 and the scale 0.5.
    ASSERT_EQ(heights.size(), 4u);
    // The expected heights are 0, 0.25, 0.5 and 0.75: the first particle of a frame gets no
    // advance at all.
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(heights[k], float(k) * 0.025f * 10.0f, 1e-5f);
    }
    // The next frame moves them all by delta * speed * 2 * 0.5 and spreads the newcomers again.
    step(0.1f);
    // The oldest particle starts at 0 and moves 0.1 * 10 * 2 * 0.5 = 1. Index 4 is the first
    // newcomer, again with k = 0, so the spread starts over in each frame.
    EXPECT_NEAR(live(technique)[0]->position.y, 1.0f, 1e-5f);
    EXPECT_NEAR(live(technique)[4]->position.y, 0.0f, 1e-5f);
}

// The emission frame already uses up life: 0.25 falls to 0.125 in frame 1. In frame 2 the
// remaining life equals the delta, and the particle still lives and moves 8 * 0.125 = 1. In frame
// 3 nothing remains and it expires. The times are powers of two, so these comparisons are exact; a
// delta of 0.1 would blur the edge being tested.
TEST_F(NBParticleSystem3DUpdateTest, AParticleWhoseLifeEqualsTheFrameLivesThroughIt) {
    TestPointEmitter* emitter = nullptr;
    NBParticleSystem3D* technique = makeEmittingTechnique(1.0f, 0.25f, 8.0f, &emitter);
    emitter->setForceEmission(true);
    technique->startParticleSystem();
    std::vector<unsigned int> alive;
    std::vector<float> heights;
    for (int frame = 0; frame < 3; ++frame) {
        step(0.125f);
        alive.push_back(technique->getAliveParticleCount());
        // -1 stands for no live particle, since index 0 of an empty list must not be read.
        heights.push_back(alive.back() > 0 ? live(technique)[0]->position.y : -1.0f);
    }
    EXPECT_EQ(alive, (std::vector<unsigned int>{1, 1, 0}));
    EXPECT_EQ(heights[1], 1.0f) << "it moved in the frame its remaining life equalled the delta";
}

// The particle is born at 0 with speed 10. In the second frame it moves 5 * 0.125 = 0.625 and not
// 10 * 0.125 = 1.25, so the cut has to come before the move. The direction vector carries the
// speed, which is why its length ends up at 5.
TEST_F(NBParticleSystem3DUpdateTest, LimitsTheSpeedFromTheFrameAfterEmission) {
    TestPointEmitter* emitter = nullptr;
    NBParticleSystem3D* technique = makeEmittingTechnique(1.0f, 5.0f, 10.0f, &emitter);
    emitter->setForceEmission(true);
    technique->setMaxVelocity(5.0f);
    technique->startParticleSystem();
    std::vector<float> heights;
    for (int frame = 0; frame < 3; ++frame) {
        step(0.125f);
        heights.push_back(live(technique)[0]->position.y);
    }
    EXPECT_EQ(heights, (std::vector<float>{0.0f, 0.625f, 1.25f}));
    EXPECT_FLOAT_EQ(live(technique)[0]->direction.length(), 5.0f);

    // A particle without a direction has no speed to cut.
    TestPointEmitter* still = nullptr;
    NBParticleSystem3D* resting = makeEmittingTechnique(1.0f, 5.0f, 0.0f, &still, "resting");
    still->setForceEmission(true);
    // Zero is greater than -1, so a plain comparison would cut a particle that does not move.
    // Scaling a direction of length 0 to a given length would give NaN, which equals nothing and
    // would fail both checks below.
    resting->setMaxVelocity(-1.0f);
    resting->startParticleSystem();
    step(0.125f, 2);
    EXPECT_EQ(live(resting)[0]->direction, Vec3::ZERO);
    EXPECT_EQ(live(resting)[0]->position, Vec3::ZERO);
}

// Emission at speed 0 leaves the technique's own movement as the only thing that can change the
// position. One particle is emitted at the origin, then the technique moves by 3 along x: the
// particle is carried to x = 3 when kept local and stays at 0 otherwise.
TEST_F(NBParticleSystem3DUpdateTest, KeepsParticlesLocalToAMovingTechnique) {
    for (bool keepLocal : {false, true}) {
        SCOPED_TRACE(keepLocal);
        TestPointEmitter* emitter = nullptr;
        NBParticleSystem3D* technique = makeEmittingTechnique(1.0f, 5.0f, 0.0f, &emitter);
        emitter->setForceEmission(true);
        technique->setKeepLocal(keepLocal);
        technique->startParticleSystem();
        step(0.125f);
        technique->setPosition3D({3, 0, 0});
        step(0.125f, 2); // the move shows in the frame after the one it happened in
        EXPECT_EQ(live(technique)[0]->position.x, keepLocal ? 3.0f : 0.0f);
    }
}

// Only the parent system is set to keep local; the technique below it is not, so what moves the
// particle is the parent's change. The emitter sits at x = 2, off the axis of the turn, because a
// particle at the origin would not show a rotation.
TEST_F(NBParticleSystem3DUpdateTest, FollowsTheParentsMovementAndRotationWhenTheParentKeepsLocal) {
    struct Row {
        const char* name;
        bool ignoreParentRotation;
        Vec3 expected;
    };
    // From (2, 0, 0), the quarter turn about z gives (0, 2, 0) and the step along x then gives (1,
    // 2, 0). Without the turn only the step remains: (3, 0, 0).
    const Row rows[] = {
        {"moved and turned with the parent", false, {1, 2, 0}},
        {"moved only: the render ignores the parent's rotation", true, {3, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NBParticleSystem3D* system = makeTechnique("system");
        system->setKeepLocal(true);
        NBParticleSystem3D* technique = addChildTechnique(system, "technique");
        technique->setRender(RecordingRender::create(nullptr, row.ignoreParentRotation));
        TestPointEmitter* emitter = TestPointEmitter::create("e");
        emitter->setDynEmissionRate(fixedValue(1.0f));
        emitter->setForceEmission(true);
        emitter->setDynVelocity(fixedValue(0.0f));
        emitter->setDynTotalTimeToLive(fixedValue(5.0f));
        emitter->setPosition({2, 0, 0});
        technique->addEmitter(emitter);
        system->startParticleSystem();
        step(0.125f);
        ASSERT_EQ(live(technique)[0]->position, (Vec3{2, 0, 0}));
        // A quarter turn about z and a step of 1 along x of the parent.
        system->setRotationQuat(Quaternion(Vec3::UNIT_Z, float(std::numbers::pi / 2)));
        system->setPosition3D({1, 0, 0});
        // One frame is enough for the parent's change to reach the particles, unlike a technique's
        // own move, which takes two.
        step(0.125f);
        const Vec3 position = live(technique)[0]->position;
        EXPECT_NEAR(position.x, row.expected.x, 1e-5f);
        EXPECT_NEAR(position.y, row.expected.y, 1e-5f);
    }
}

// Each frame emits 40 * 0.125 = 5 particles that live for four frames. The batches of frames 1 and
// 2 therefore expire in frames 5 and 6. The stop comes after frame 2, the pool is empty after
// frame 6, and frame 7 is the first update that finds nothing alive.
TEST_F(NBParticleSystem3DUpdateTest, AStoppedTechniqueLetsItsParticlesFinishThenStopsItsUpdate) {
    EventLog log;
    NBParticleSystem3D* technique = makeEmittingTechnique(40.0f, 0.5f, 8.0f, nullptr);
    // The log given to create records the render's lifecycle calls. Calls for single particles go
    // to particleLog, which is not set here, so frames with live particles leave the log empty.
    technique->setRender(RecordingRender::create(&log));
    technique->startParticleSystem();
    step(0.125f, 2);
    ASSERT_EQ(technique->getAliveParticleCount(), 10u);
    technique->stopParticleSystem();
    // Drops the entries made by the start, so that the checks below see only what follows the
    // stop.
    log.clear();
    const float before = live(technique)[0]->position.y;
    step(0.125f);
    EXPECT_EQ(technique->getAliveParticleCount(), 10u) << "nothing more is emitted, nothing is cut short";
    EXPECT_GT(live(technique)[0]->position.y, before) << "they go on moving";
    step(0.125f, 3);
    EXPECT_EQ(technique->getAliveParticleCount(), 0u);
    EXPECT_TRUE(log.empty());
    step(0.125f);
    EXPECT_EQ(log, (EventLog{"render stop"})) << "the first update with none alive force-stops";
    EXPECT_FALSE(technique->isPrepared());
    step(0.125f, 3);
    EXPECT_EQ(log.size(), 1u) << "and the update is no longer scheduled";
}

// Starting a running technique first returns its live particles to the pool, at once and not in
// the next step. The life of 5 s rules out expiry as the reason for the drop from 15 to 0.
// Emission then begins as in a fresh start, with 5 in the first frame.
TEST_F(NBParticleSystem3DUpdateTest, ARestartReturnsEveryParticleAndRestartsTheClock) {
    NBParticleSystem3D* technique = makeEmittingTechnique(40.0f, 5.0f, 8.0f, nullptr);
    technique->startParticleSystem();
    step(0.125f, 3);
    EXPECT_EQ(technique->getAliveParticleCount(), 15u);
    EXPECT_FLOAT_EQ(technique->getTimeElapsedSinceStart(), 0.375f);
    technique->startParticleSystem();
    EXPECT_EQ(technique->getAliveParticleCount(), 0u);
    step(0.125f);
    EXPECT_FLOAT_EQ(technique->getTimeElapsedSinceStart(), 0.125f);
    EXPECT_EQ(technique->getAliveParticleCount(), 5u);
}

// One particle with a life of two frames gives three different logs: emitted, living, expired. All
// the components write to the same log, so its order is the order of the calls. The disabled
// affector writes there too, and any call to it would show up as an extra entry.
TEST_F(NBParticleSystem3DUpdateTest, ShowsEachParticleToItsComponentsInTheFixedOrder) {
    EventLog log;
    TestPointEmitter* emitter = nullptr;
    NBParticleSystem3D* technique = makeEmittingTechnique(1.0f, 0.25f, 8.0f, &emitter);
    emitter->setForceEmission(true);
    emitter->particleLog = &log;
    RecordingAffector* affector = RecordingAffector::create("a", nullptr);
    affector->particleLog = &log;
    technique->addAffector(affector);
    RecordingAffector* disabled = RecordingAffector::create("off", nullptr);
    disabled->setEnabled(false);
    disabled->particleLog = &log;
    technique->addAffector(disabled);
    RecordingRender* render = RecordingRender::create();
    render->particleLog = &log;
    technique->setRender(render);
    RecordingObserver* observer = RecordingObserver::create("o", nullptr);
    observer->particleLog = &log;
    technique->addObserver(observer);
    // Behaviours are added as a template, so the counters and the log live outside the object and
    // are reached through this pointer.
    RecordingBehaviour::Counts counts;
    counts.log = &log;
    RecordingBehaviour* behaviour = RecordingBehaviour::create();
    behaviour->counts = &counts;
    technique->addBehaviourTemplate(behaviour);
    RecordingListener listener;
    listener.log = &log;
    technique->addListener(&listener);

    technique->startParticleSystem();
    step(0.125f);
    EXPECT_EQ(log, (EventLog{"behaviour emission", "affector emission", "listener emitted",
                             "behaviour update", "emitter update", "affector first", "affector update",
                             "render update", "observer observe"}));
    log.clear();
    step(0.125f);
    EXPECT_EQ(log, (EventLog{"behaviour update", "emitter update", "affector first", "affector update",
                             "render update", "observer observe"}));
    log.clear();
    // The life of 0.25 s was used up by the two frames before. An expiring particle skips the
    // behaviour, emitter, affector and render updates.
    step(0.125f);
    EXPECT_EQ(log, (EventLog{"behaviour expiration", "listener expired", "observer observe"}))
        << "the expiring particle is still shown to the observers";
    // Emitted on the first sight, nothing while it lived, Expired on the last; Expired stays on the record.
    EXPECT_EQ(observer->seenFlags,
              (std::vector<uint32_t>{NBParticle3D::kEventEmitted, 0, NBParticle3D::kEventExpired}));
    // Looks at the end of the free list, where the record returned last is expected. The flag is
    // still there because expiry does not wipe the record.
    const auto* expired =
        static_cast<const NBParticle3D*>(technique->getParticlePool().getUnActiveDataList().back());
    EXPECT_EQ(expired->eventFlags, NBParticle3D::kEventExpired);
}

// At 0.125 s a frame, the rate 8 gives one visual particle and the rate 16 gives two emitter
// particles. A first flag kept for each pool would run the affector's hook twice a frame, 6 times
// in all, where the test wants 3.
TEST_F(NBParticleSystem3DUpdateTest, TellsOnlyTheFirstParticleOfAFrameThatItIsFirstAcrossThePools) {
    // One visual particle and two emitter particles a frame: the first-particle hooks run once a frame.
    NBParticleSystem3D* technique = makeTechnique();
    TestPointEmitter* visual = TestPointEmitter::create("visual");
    visual->setDynEmissionRate(fixedValue(8.0f));
    technique->addEmitter(visual);
    TestPointEmitter* launcher = TestPointEmitter::create("launcher");
    launcher->setEmitsType(Type::Emitter);
    // The name is set before an emitter of that name exists, so it has to be looked up later than
    // this call.
    launcher->setEmitsName("carried");
    launcher->setDynEmissionRate(fixedValue(16.0f));
    technique->addEmitter(launcher);
    TestPointEmitter* carried = TestPointEmitter::create("carried");
    // A rate of 0 keeps the carried emitters from adding visual particles of their own to the
    // count.
    carried->setDynEmissionRate(fixedValue(0.0f));
    technique->addEmitter(carried);
    RecordingAffector* affector = RecordingAffector::create("a", nullptr);
    technique->addAffector(affector);
    RecordingRender* render = RecordingRender::create();
    technique->setRender(render);
    technique->startParticleSystem();
    step(0.125f, 3);
    EXPECT_GT(affector->updateCount, 3);
    EXPECT_EQ(affector->firstCount, 3);
    EXPECT_EQ(render->firstCount, 3);
}

// The first listener removes itself while the list is being walked. A walk by index over a list
// that shrinks would then skip the second one, whose count of 2 guards against that. The second
// removes the third before its turn and does so again for the next particle, so removing a
// listener that is already gone must do no harm.
TEST_F(NBParticleSystem3DUpdateTest, CallsEachListenerOnceEvenWhenOneLeavesDuringItsCall) {
    NBParticleSystem3D* technique = makeEmittingTechnique(8.0f, 5.0f, 0.0f, nullptr);
    RecordingListener first;
    RecordingListener second;
    RecordingListener third;
    first.onEmitted = [&](NBParticle3D*) { technique->removeListener(&first); };
    second.onEmitted = [&](NBParticle3D*) { technique->removeListener(&third); };
    technique->addListener(&first);
    technique->addListener(&second);
    technique->addListener(&third);
    technique->startParticleSystem();
    step(0.25f); // 2 particles
    EXPECT_EQ(first.emitted, 1) << "left during its first call";
    EXPECT_EQ(second.emitted, 2);
    EXPECT_EQ(third.emitted, 0) << "removed before its turn";
}

// The frame has to finish with the components it began with: the old affector and observer see all
// 3 particles, although they are removed while the first is being observed.
TEST_F(NBParticleSystem3DUpdateTest, ComponentsChangedDuringAFrameTakeEffectFromTheNextOne) {
    // An event handler drops every affector and observer (their last references) and adds a new affector
    // while the first of three particles is being observed.
    NBParticleSystem3D* technique = makeEmittingTechnique(24.0f, 5.0f, 0.0f, nullptr);
    RecordingAffector* dropped = RecordingAffector::create("dropped", nullptr);
    technique->addAffector(dropped);
    RecordingObserver* observer = RecordingObserver::create("o", nullptr);
    // The observer must report true for its event handler to run.
    observer->result = true;
    RecordingHandler* handler = RecordingHandler::create();
    observer->addEventHandler(handler);
    technique->addObserver(observer);
    RecordingAffector* added = RecordingAffector::create("added", nullptr);
    // Until the handler adds it, the new affector belongs to nobody, so the test holds a reference
    // across the steps. The references on the other two keep their counters readable after the
    // technique has let them go. The releases at the end balance all three.
    added->retain();
    dropped->retain();
    observer->retain();
    bool changed = false;
    handler->onHandle = [&] {
        // The handler runs for all 3 particles, but the exchange may happen only once; a repeat
        // would take the new affector out and add it again.
        if (changed) {
            return;
        }
        changed = true;
        technique->removeAllAffectors();
        technique->removeAllObservers();
        technique->addAffector(added);
    };
    technique->startParticleSystem();
    step(0.125f); // 3 particles
    EXPECT_EQ(handler->handleCount, 3) << "the dropped observer saw the frame out";
    EXPECT_EQ(dropped->updateCount, 3);
    EXPECT_EQ(added->updateCount, 0) << "the new affector starts with the next frame";
    step(0.125f);
    EXPECT_EQ(dropped->updateCount, 3);
    EXPECT_EQ(observer->observeCount, 3);
    // The second frame updates the 3 particles from before and 3 new ones.
    EXPECT_EQ(added->updateCount, 6);
    EXPECT_EQ(technique->getAffectors(), (std::vector<Particle3DAffector*>{added}));
    added->release();
    dropped->release();
    observer->release();
}

// The launcher asks for 2 carried emitters a frame, but the quota of 2 is used up by the first
// frame, so the emitter pool stays at that size. Each of them then emits 8 * 0.125 = 1 visual
// particle a frame.
TEST_F(NBParticleSystem3DUpdateTest, EmitterParticlesEmitIntoTheTechniqueFromWhereTheyAre) {
    NBParticleSystem3D* technique = makeTechnique();
    technique->setParticleQuota(20);
    technique->setEmittedEmitterQuota(2);
    TestPointEmitter* launcher = TestPointEmitter::create("launcher");
    launcher->setEmitsType(Type::Emitter);
    launcher->setEmitsName("carried");
    launcher->setDynEmissionRate(fixedValue(16.0f));
    launcher->setDynVelocity(fixedValue(8.0f));
    // An angle of 0 sends the carried emitters straight up, so height alone tells how far they
    // have gone.
    launcher->setDynAngle(fixedValue(0.0f));
    technique->addEmitter(launcher);
    TestPointEmitter* carried = TestPointEmitter::create("carried");
    carried->setDynEmissionRate(fixedValue(8.0f));
    carried->setDynVelocity(fixedValue(0.0f));
    technique->addEmitter(carried);
    RecordingObserver* observer = RecordingObserver::create("o", nullptr);
    observer->setParticleTypeToObserve(Type::Emitter);
    technique->addObserver(observer);

    technique->startParticleSystem();
    step(0.125f);
    // Being named by the launcher turns this emitter into a prototype, which is copied and does
    // not emit itself.
    EXPECT_TRUE(carried->isMarkedForEmission());
    const ParticlePool* pool = technique->getEmittedEmitterPool("carried");
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->getActiveDataCount(), 2u);
    EXPECT_EQ(technique->getAliveParticleCount(), 2u + 2u)
        << "each carried emitter emitted one visual particle";
    step(0.125f, 3);
    // The carried emitters move up at 8 per second and emit where they are; the prototype emits nothing.
    float highest = 0.0f;
    for (const NBParticle3D* particle : live(technique)) {
        EXPECT_EQ(particle->parentEmitter->getName(), "carried");
        // The copies share the prototype's name, so the name alone would not show which one
        // emitted; the pointer does.
        EXPECT_NE(particle->parentEmitter, carried);
        highest = std::max(highest, particle->position.y);
    }
    // The visual particles have speed 0 and stay where they were born. A carried emitter rises 8 *
    // 0.125 = 1 a frame, so one born above 1 proves that emission follows the emitter; from the
    // prototype's place all would be at 0.
    EXPECT_GT(highest, 1.0f);
    EXPECT_EQ(observer->seenTypes, std::vector<Type>(observer->seenTypes.size(), Type::Emitter));
    // The comparison above also holds for an empty list, so this check makes sure that something
    // was observed.
    EXPECT_FALSE(observer->seenTypes.empty());
}

// Position difference and clock are kept up without emitters, while affectors and observers are
// never called. The two affector counters are added because neither can go below 0, so a sum of 0
// clears both.
TEST_F(NBParticleSystem3DUpdateTest, ATechniqueWithoutEmittersOnlyTracksItsFrameAndClock) {
    NBParticleSystem3D* technique = makeTechnique();
    RecordingAffector* affector = RecordingAffector::create("a", nullptr);
    technique->addAffector(affector);
    RecordingObserver* observer = RecordingObserver::create("o", nullptr);
    technique->addObserver(observer);
    technique->startParticleSystem();
    step(0.125f);
    technique->setPosition3D({0, 2, 0});
    step(0.125f);
    EXPECT_EQ(technique->getLastPositionDiff(), (Vec3{0, 2, 0}));
    EXPECT_FLOAT_EQ(technique->getTimeElapsedSinceStart(), 0.25f);
    EXPECT_EQ(affector->updateCount + affector->firstCount, 0);
    EXPECT_EQ(observer->observeCount, 0);
    EXPECT_EQ(technique->getAliveParticleCount(), 0u);
}

} // namespace
} // namespace tessel::test
