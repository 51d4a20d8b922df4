// The technique as a container and a state machine: its defaults, the rules of adding components and
// listeners, the order in which components hear of starts, stops and pauses, preparation with its
// records and their caps, what a technique may emit, copies and clones, drawing, forced emission and
// destruction.
#include "nimbus/core/NBParticleSystem3D.h"

#include <gtest/gtest.h>

#include "NimbusTestSupport.h"
#include "base/TextJoin.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

using State = ParticleSystem3D::State;
using Type = NBParticle3D::ParticleType;

class NBParticleSystem3DTest : public NimbusTest {
protected:
    /// A system with the techniques "emitting", whose emitter emits the technique `target`, and
    /// "sparks", which emits visual particles; each technique with its own quotas.
    struct EmissionPair {
        NBParticleSystem3D* system;
        NBParticleSystem3D* emitting;
        NBParticleSystem3D* sparks;
        TestPointEmitter* emitter;
    };
    // The target is given by name and looked up when the techniques prepare, so a test can pass
    // "emitting" to make the technique emit itself.
    EmissionPair makeEmissionPair(const std::string& target = "sparks") {
        EmissionPair pair{};
        pair.system = makeTechnique("system");
        pair.emitting = addChildTechnique(pair.system, "emitting");
        pair.sparks = addChildTechnique(pair.system, "sparks");
        pair.emitter = TestPointEmitter::create("launcher");
        pair.emitter->setEmitsType(Type::Technique);
        pair.emitter->setEmitsName(target);
        // At 100 per second one step of 0.1 asks for 10 particles, more than any quota set here.
        // The quotas, not the rate, therefore decide how many appear.
        pair.emitter->setDynEmissionRate(fixedValue(100.0f));
        pair.emitting->addEmitter(pair.emitter);
        pair.emitting->setParticleQuota(3);
        // This quota limits the clones made of the emitted technique, here 2. The particle quota
        // above limits the technique's own visual records, which the launcher does not use.
        pair.emitting->setEmittedTechniqueQuota(2);
        TestPointEmitter* sparkEmitter = TestPointEmitter::create("spark");
        sparkEmitter->setDynEmissionRate(fixedValue(100.0f));
        pair.sparks->addEmitter(sparkEmitter);
        // Clones copy this quota, so each clone of the sparks has 4 visual records of its own.
        pair.sparks->setParticleQuota(4);
        return pair;
    }
};

/// A technique that starts its preparation with a smaller record budget than the engine's.
class BudgetedTechnique : public NBParticleSystem3D {
public:
    static BudgetedTechnique* create() {
        auto* technique = new BudgetedTechnique();
        technique->init();
        technique->autorelease();
        return technique;
    }
    void prepareWithBudget(unsigned int records) {
        // The budget lives on the stack for the length of this call. It is passed by pointer so
        // that the clones made during preparation draw on the same remaining count as the
        // technique itself.
        RecordBudget budget;
        budget.remaining = records;
        prepareWithin(&budget);
    }
};

size_t freeCount(const ParticlePool& pool) {
    // Records in use are counted as well as the free ones, so the sum is the number of records the
    // pool was given, no matter how many are in flight.
    return pool.getUnActiveDataList().size() + pool.getActiveDataCount();
}

TEST_F(NBParticleSystem3DTest, ANewTechniqueHasTheDefaults) {
    NBParticleSystem3D* technique = NBParticleSystem3D::create();
    EXPECT_EQ(technique->getState(), State::Stopped);
    EXPECT_EQ(technique->getParticleQuota(), 500u);
    EXPECT_EQ(technique->getEmittedEmitterQuota(), 50u);
    EXPECT_EQ(technique->getEmittedTechniqueQuota(), 10u);
    EXPECT_EQ(technique->getDefaultWidth(), 50.0f);
    EXPECT_EQ(technique->getDefaultHeight(), 50.0f);
    EXPECT_EQ(technique->getDefaultDepth(), 50.0f);
    EXPECT_EQ(technique->getMaxVelocity(), 9999.0f);
    // Whether a maximum was set is kept apart from its value: the default 9999 is reported while
    // the flag is still false, and the setter raises it.
    EXPECT_FALSE(technique->isMaxVelocitySet());
    EXPECT_EQ(technique->getScaleVelocity(), 1.0f);
    EXPECT_FALSE(technique->isPrepared());
    EXPECT_FALSE(technique->isPoolPrepared());
    EXPECT_FALSE(technique->isMarkedForEmission());
    EXPECT_EQ(technique->getParentParticleSystem(), nullptr);
    EXPECT_EQ(technique->getAliveParticleCount(), 0u);
    technique->setMaxVelocity(5.0f);
    EXPECT_TRUE(technique->isMaxVelocitySet());
}

TEST_F(NBParticleSystem3DTest, AddsEachComponentOnceAndFindsItByName) {
    NBParticleSystem3D* technique = makeTechnique();
    TestPointEmitter* emitter = TestPointEmitter::create("e");
    RecordingAffector* affector = RecordingAffector::create("a", nullptr);
    RecordingObserver* observer = RecordingObserver::create("o", nullptr);
    NBBehaviour* behaviour = NBBehaviour::create();
    // The second round passes the same pointers again; the sizes of 1 below show that a component
    // already present is skipped.
    for (int i = 0; i < 2; ++i) {
        technique->addEmitter(emitter);
        technique->addAffector(affector);
        technique->addObserver(observer);
        technique->addBehaviourTemplate(behaviour);
    }
    // A null component is ignored and adds no entry to any of the lists.
    technique->addEmitter(nullptr);
    technique->addAffector(nullptr);
    technique->addObserver(nullptr);
    technique->addBehaviourTemplate(nullptr);
    EXPECT_EQ(technique->getEmitters().size(), 1u);
    EXPECT_EQ(technique->getAffectors().size(), 1u);
    EXPECT_EQ(technique->getObservers().size(), 1u);
    EXPECT_EQ(technique->getBehaviourTemplates().size(), 1u);
    EXPECT_EQ(emitter->getTechnique(), technique);
    EXPECT_EQ(affector->getTechnique(), technique);
    EXPECT_EQ(observer->getParticleSystem(), technique);
    EXPECT_EQ(behaviour->getParticleSystem(), technique);
    // One reference belongs to the autorelease pool and one to the technique. Had the second add
    // retained the emitter again, the count would be 3.
    EXPECT_EQ(emitter->getReferenceCount(), 2u);

    EXPECT_EQ(technique->getEmitter("e"), emitter);
    EXPECT_EQ(technique->getAffector("a"), affector);
    EXPECT_EQ(technique->getObserver("o"), observer);
    // Names are compared with their case, so "E" does not find "e".
    EXPECT_EQ(technique->getEmitter("E"), nullptr);

    // This brings the count to 3. Removal gives back the technique's reference, which leaves 2,
    // and clears the emitter's pointer to the technique so that it does not refer to an owner it
    // no longer has.
    emitter->retain();
    technique->removeAllEmitters();
    technique->removeAllAffectors();
    technique->removeAllObservers();
    technique->removeAllBehaviourTemplates();
    EXPECT_TRUE(technique->getEmitters().empty());
    EXPECT_EQ(emitter->getTechnique(), nullptr);
    EXPECT_EQ(emitter->getReferenceCount(), 2u) << "ours and the autorelease pool's";
    emitter->release();
}

TEST_F(NBParticleSystem3DTest, KeepsListenersOnceAndUnretainedAndNeverCallsAFreedOne) {
    NBParticleSystem3D* technique = makeTechnique();
    // One listener lives on the stack and one on the heap. Neither is reference counted by the
    // technique, so their lifetime stays with the test.
    RecordingListener first;
    auto* second = new RecordingListener();
    technique->addListener(&first);
    technique->addListener(second);
    // Adding a listener again neither repeats it nor moves it: the list keeps the order of the
    // first adds. Null is ignored.
    technique->addListener(&first);
    technique->addListener(nullptr);
    EXPECT_EQ(technique->getListeners(), (std::vector<NBListener*>{&first, second}));
    technique->removeListener(&first);
    // Removing a listener that is no longer in the list does nothing.
    technique->removeListener(&first);
    EXPECT_EQ(technique->getListeners(), (std::vector<NBListener*>{second}));

    // A listener that dies leaves the technique's list.
    delete second;
    // The listener's destructor takes it out of the technique's list; otherwise the technique
    // would keep a dangling pointer and call it at its next event.
    EXPECT_TRUE(technique->getListeners().empty());

    // A technique that dies leaves the listener free to die later.
    auto* survivor = new RecordingListener();
    {
        // Only the autorelease pool holds this technique, so endFrame destroys it while both
        // listeners are alive.
        NBParticleSystem3D* shortLived = NBParticleSystem3D::create();
        shortLived->addListener(survivor);
        shortLived->addListener(&first);
    }
    endFrame();
    // The link runs both ways, so a dying technique has to detach from its listeners too. Without
    // that, this destructor would reach for a technique that has been freed.
    delete survivor;
}

TEST_F(NBParticleSystem3DTest, TellsItsComponentsOfStartsStopsAndPausesInOrder) {
    EventLog log;
    NBParticleSystem3D* technique = makeTechnique();
    technique->setRender(RecordingRender::create(&log));
    technique->addEmitter(TestPointEmitter::create("e", &log));
    technique->addAffector(RecordingAffector::create("a", &log));
    technique->addObserver(RecordingObserver::create("o", &log));

    // A start first force-stops everything, so that each component begins from a clean state, and
    // then starts it. Both passes go render, observers, emitters, affectors, whatever the order of
    // adding: the emitter was added before the observer here but hears later.
    technique->startParticleSystem();
    EXPECT_EQ(technique->getState(), State::Running);
    EXPECT_EQ(log, (EventLog{"render stop", "observer o stop", "emitter e stop", "affector a stop",
                             "render start", "observer o start", "emitter e start", "affector a start"}));
    log.clear();
    // Only a change of state is passed on, so the repeated pause and the repeated resume log
    // nothing. The render and the observer hear of neither.
    technique->pauseParticleSystem();
    technique->pauseParticleSystem();
    EXPECT_EQ(technique->getState(), State::Paused);
    technique->resumeParticleSystem();
    technique->resumeParticleSystem();
    EXPECT_EQ(technique->getState(), State::Running);
    EXPECT_EQ(log,
              (EventLog{"emitter e pause", "affector a pause", "emitter e resume", "affector a resume"}));

    log.clear();
    // Starting does not prepare. The first step does, which is why the prepare events show up here
    // and not in the log of the start.
    step(0.1f);
    EXPECT_EQ(log, (EventLog{"emitter e prepare", "affector a prepare"}));
    log.clear();
    // The state changes at once, but the components hear nothing yet, because living particles are
    // still to be moved and drawn until their life runs out.
    technique->stopParticleSystem();
    EXPECT_EQ(technique->getState(), State::Stopped);
    EXPECT_TRUE(log.empty()) << "stopping lets the particles finish";
    // Forty steps make 4 seconds, enough for the last particle to expire. The force-stop that
    // follows tells the components in the usual order and then unprepares the emitters and
    // affectors.
    step(0.1f, 40);
    EXPECT_EQ(log, (EventLog{"render stop", "observer o stop", "emitter e stop", "affector a stop",
                             "emitter e unprepare", "affector a unprepare"}))
        << "once the last particle expired the technique force-stops itself";
}

TEST_F(NBParticleSystem3DTest, StartsItsChildTechniquesAsTheirParent) {
    NBParticleSystem3D* system = makeTechnique("system");
    NBParticleSystem3D* first = addChildTechnique(system, "first");
    NBParticleSystem3D* second = addChildTechnique(system, "second");
    // One call on the system is enough: start, pause, resume and stop are passed down to the child
    // techniques, and each child has the system as its parent.
    system->startParticleSystem();
    for (NBParticleSystem3D* child : {first, second}) {
        EXPECT_EQ(child->getParentParticleSystem(), system);
        EXPECT_EQ(child->getState(), State::Running);
    }
    system->pauseParticleSystem();
    EXPECT_EQ(first->getState(), State::Paused);
    system->resumeParticleSystem();
    EXPECT_EQ(second->getState(), State::Running);
    system->stopParticleSystem();
    EXPECT_EQ(first->getState(), State::Stopped);
}

TEST_F(NBParticleSystem3DTest, PreparesOnceAndMakesItsRecordsOnceForItsLife) {
    NBParticleSystem3D* technique = makeTechnique();
    RecordingRender* render = RecordingRender::create();
    technique->setRender(render);
    technique->setParticleQuota(7);
    RecordingBehaviour::Counts counts;
    RecordingBehaviour* behaviour = RecordingBehaviour::create();
    behaviour->counts = &counts;
    // The template has to be in place before the first prepared(), because the records get their
    // own copies of the templates when they are made.
    technique->addBehaviourTemplate(behaviour);
    technique->prepared();
    technique->prepared();
    EXPECT_TRUE(technique->isPrepared());
    EXPECT_TRUE(technique->isPoolPrepared());
    EXPECT_EQ(render->prepareCount, 1);
    const ParticlePool& pool = technique->getParticlePool();
    EXPECT_EQ(freeCount(pool), 7u);
    // The pointer is kept to compare after the second preparation: the same address at the front
    // shows that the record was reused and not made anew.
    const auto* record = static_cast<const NBParticle3D*>(pool.getUnActiveDataList().front());
    EXPECT_EQ(record->behaviours.size(), 1u);

    technique->unPrepared();
    // The second call finds the technique already unprepared and does not reach the render, so its
    // count stays 1.
    technique->unPrepared();
    EXPECT_EQ(render->unPrepareCount, 1);
    EXPECT_FALSE(technique->isPrepared());
    // Preparing again after unPrepared sets the state but does not fill the pool a second time,
    // which would give 14 records instead of 7.
    technique->prepared();
    EXPECT_EQ(freeCount(pool), 7u) << "the records stay";
    EXPECT_EQ(pool.getUnActiveDataList().front(), record);
}

TEST_F(NBParticleSystem3DTest, CapsItsRecordsWithOneLogLine) {
    LogCapture capture;
    NBParticleSystem3D* visual = makeTechnique("big");
    // The quota is a request and the cap wins: 100000 is cut to kMaxVisualRecords when the records
    // are made, with a single line in the log.
    visual->setParticleQuota(100000);
    visual->prepared();
    EXPECT_EQ(freeCount(visual->getParticlePool()), NBParticleSystem3D::kMaxVisualRecords);
    std::vector<std::string> lines = capture.takeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("nimbus: technique 'big': particle quota 100000 is above 65536"),
              std::string::npos);

    EmissionPair pair = makeEmissionPair();
    pair.emitting->setEmittedTechniqueQuota(5000);
    // With no visual records in the technique or in its clones, the overall record budget is
    // hardly touched, and the cap of the emitted pool alone decides the count.
    pair.sparks->setParticleQuota(0);
    pair.emitting->setParticleQuota(0);
    pair.system->startParticleSystem();
    step(0.1f);
    // The pool is looked up by the name of the emitted technique. The 5000 clones asked for are
    // cut to kMaxEmittedPoolRecords.
    const ParticlePool* pool = pair.emitting->getEmittedTechniquePool("sparks");
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(freeCount(*pool), NBParticleSystem3D::kMaxEmittedPoolRecords);
    EXPECT_TRUE(capture.sawLineContaining(
        "nimbus: technique 'emitting': emitted technique quota 5000 is above 1024"));
}

TEST_F(NBParticleSystem3DTest, StopsMakingRecordsWhenATechniqueAndItsClonesHaveMadeTheMost) {
    NBParticleSystem3D* system = makeTechnique("system");
    BudgetedTechnique* emitting = BudgetedTechnique::create();
    emitting->setName("emitting");
    system->addChild(emitting);
    NBParticleSystem3D* sparks = addChildTechnique(system, "sparks");
    sparks->setParticleQuota(100);
    // The emitted technique quota stays at its default of 10, so 10 clones of 101 records and 50
    // records of its own would come to 1060, well above the 500 allowed below.
    emitting->setParticleQuota(50);
    // The system is not started in this test, so the links that a start would provide between it
    // and its techniques are made by hand.
    emitting->setParentParticleSystem(system);
    sparks->setParentParticleSystem(system);
    TestPointEmitter* emitter = TestPointEmitter::create("launcher");
    emitter->setEmitsType(Type::Technique);
    emitter->setEmitsName("sparks");
    emitting->addEmitter(emitter);

    LogCapture capture;
    // The clones are made before the technique's own visual records. They use up the whole budget,
    // which is why none of the 50 records above is made.
    emitting->prepareWithBudget(500);
    const ParticlePool* pool = emitting->getEmittedTechniquePool("sparks");
    ASSERT_NE(pool, nullptr);
    // Four clones of 1 + 100 records, then a fifth with the 95 records left; nothing for the technique.
    EXPECT_EQ(freeCount(*pool), 5u);
    // The sum takes the carrier records, the technique's own and those inside each clone: 5 + 0 +
    // 4 * 100 + 95 = 500, exactly the budget.
    size_t records = freeCount(*pool) + freeCount(emitting->getParticlePool());
    for (const Particle3D* record : pool->getUnActiveDataList()) {
        records +=
            freeCount(static_cast<NBParticleSystem3D*>(static_cast<const NBParticle3D*>(record)->entity)
                          ->getParticlePool());
    }
    EXPECT_EQ(records, 500u);
    EXPECT_EQ(freeCount(emitting->getParticlePool()), 0u);
    // Running out is logged once. The technique that comes after the clone and finds nothing left
    // adds no line of its own.
    std::vector<std::string> lines = capture.takeLines();
    ASSERT_EQ(lines.size(), 1u);
    // The clone that ran out says so.
    EXPECT_NE(
        lines[0].find("nimbus: technique 'sparks': the particle records of a technique with its emitted "
                      "clones reached their most"),
        std::string::npos)
        << lines[0];
}

TEST_F(NBParticleSystem3DTest, MakesClonesOfTheTechniqueItEmitsAndCountsTheirParticles) {
    EmissionPair pair = makeEmissionPair();
    pair.system->startParticleSystem();
    step(0.1f);
    // The mark turns the sparks into a prototype: they serve as the model for clones and do not
    // run themselves, although the system starts them along with the others.
    EXPECT_TRUE(pair.sparks->isMarkedForEmission());
    EXPECT_FALSE(pair.emitting->isMarkedForEmission());
    const ParticlePool* pool = pair.emitting->getEmittedTechniquePool("sparks");
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(freeCount(*pool), 2u);
    EXPECT_EQ(pool->getActiveDataCount(), 2u) << "10 asked, 2 records";
    for (const Particle3D* record : pool->getActiveDataList()) {
        const auto* particle = static_cast<const NBParticle3D*>(record);
        EXPECT_EQ(particle->particleType, Type::Technique);
        // A record of type Technique carries its clone in entity. The clone is a separate object
        // with the prototype's name.
        auto* clone = static_cast<NBParticleSystem3D*>(particle->entity);
        EXPECT_NE(clone, pair.sparks);
        EXPECT_EQ(clone->getName(), "sparks");
        // The clones carry the mark as well and still run, so the mark alone does not tell a
        // prototype from a clone in use.
        EXPECT_TRUE(clone->isMarkedForEmission());
        // The parent is the system that holds the prototype, not the technique whose record
        // carries the clone.
        EXPECT_EQ(clone->getParentParticleSystem(), pair.system);
        // Each clone emitted its own visual particles (4 records, 10 asked) in the same frame.
        EXPECT_EQ(clone->getAliveParticleCount(), 4u);
    }
    // The count takes in the carried clones and the particles inside them: 2 + 2 * 4 = 10.
    EXPECT_EQ(pair.emitting->getAliveParticleCount(), 2u + 2u * 4u);
    EXPECT_EQ(pair.sparks->getAliveParticleCount(), 0u) << "the prototype does not run";
}

TEST_F(NBParticleSystem3DTest, RefusesATechniqueThatEmitsItselfOrATechniqueAboveIt) {
    LogCapture capture;
    {
        EmissionPair pair = makeEmissionPair("emitting");
        TestPointEmitter* visual = TestPointEmitter::create("visual");
        // The second emitter shows that the refusal hits one emitter and not the whole technique.
        pair.emitting->addEmitter(visual);
        pair.system->startParticleSystem();
        step(0.1f);
        EXPECT_TRUE(
            capture.sawLineContaining("nimbus: emitter 'launcher' of technique 'emitting' emits technique "
                                      "'emitting', which is itself or emits it"));
        EXPECT_FALSE(pair.emitting->isMarkedForEmission());
        // The refused emitter is left without anything to emit, so it adds no particles; the one
        // that is alive below comes from "visual".
        EXPECT_EQ(pair.emitter->getEmitsEntityPtr(), nullptr);
        EXPECT_EQ(pair.emitting->getAliveParticleCount(), 1u) << "the technique's other emitter still emits";
    }
    {
        // sparks emits emitting, which emits sparks: whichever prepares first is the root, and its clones
        // of the other may not emit it again.
        EmissionPair pair = makeEmissionPair();
        TestPointEmitter* back = TestPointEmitter::create("back");
        back->setEmitsType(Type::Technique);
        back->setEmitsName("emitting");
        pair.sparks->addEmitter(back);
        pair.system->startParticleSystem();
        step(0.1f, 3);
        EXPECT_TRUE(capture.sawLineContaining("which is itself or emits it"));
        // Comparing the two flags for inequality asks that exactly one technique became a
        // prototype, without fixing which of them prepares first.
        EXPECT_NE(pair.emitting->isMarkedForEmission(), pair.sparks->isMarkedForEmission());
    }
}

TEST_F(NBParticleSystem3DTest, CopiesSettingsAndComponentsAndEmptiesTheTarget) {
    NBParticleSystem3D* source = makeTechnique("source");
    source->setRender(RecordingRender::create(nullptr, true));
    TestPointEmitter* emitter = TestPointEmitter::create("e");
    source->addEmitter(emitter);
    source->addAffector(RecordingAffector::create("a", nullptr));
    source->addObserver(RecordingObserver::create("o", nullptr));
    source->addBehaviourTemplate(NBBehaviour::create());
    // The values differ from the defaults (12 against 500, 3 against 50, 4 against 10), so a
    // setting that was not copied would show.
    source->setParticleQuota(12);
    source->setEmittedEmitterQuota(3);
    source->setEmittedTechniqueQuota(4);
    source->setDefaultWidth(2.0f);
    source->setMaxVelocity(8.0f);
    source->setScaleVelocity(0.5f);
    source->setMaterialName("flare");
    source->setKeepLocal(true);
    source->setBlendFunc(BlendFunc::ADDITIVE);
    RecordingListener listener;
    source->addListener(&listener);

    NBParticleSystem3D* target = makeTechnique("target");
    // The target gets contents of its own and is prepared, so that the copy has an emitter, a
    // listener and a filled pool to clear away.
    target->addEmitter(TestPointEmitter::create("old"));
    target->addListener(&listener);
    target->prepared();
    ASSERT_TRUE(target->isPoolPrepared());

    // The call goes from the source to its argument: the target is overwritten and the source
    // keeps its components.
    source->copyAttributesTo(target);
    EXPECT_EQ(target->getName(), "source");
    EXPECT_EQ(target->getParticleQuota(), 12u);
    EXPECT_EQ(target->getEmittedEmitterQuota(), 3u);
    EXPECT_EQ(target->getEmittedTechniqueQuota(), 4u);
    EXPECT_EQ(target->getDefaultWidth(), 2.0f);
    EXPECT_EQ(target->getMaxVelocity(), 8.0f);
    // The flag is carried over along with the value; a target with the value alone would report
    // that no maximum had been set.
    EXPECT_TRUE(target->isMaxVelocitySet());
    EXPECT_EQ(target->getScaleVelocity(), 0.5f);
    EXPECT_EQ(target->getMaterialName(), "flare");
    EXPECT_TRUE(target->isKeepLocal());
    EXPECT_EQ(target->getBlendFunc(), BlendFunc::ADDITIVE);
    ASSERT_NE(target->getRender(), nullptr);
    EXPECT_NE(target->getRender(), source->getRender());
    EXPECT_TRUE(target->getRender()->isIgnoreParentRotation());
    // The size of 1 shows that "old" is gone. The new emitter is a copy bound to the target, not
    // the source's object shared between two techniques.
    ASSERT_EQ(target->getEmitters().size(), 1u);
    EXPECT_NE(target->getEmitters()[0], emitter);
    EXPECT_EQ(target->getEmitters()[0]->getName(), "e");
    EXPECT_EQ(target->getEmitters()[0]->getTechnique(), target);
    EXPECT_NE(target->getAffector("a"), nullptr);
    EXPECT_NE(target->getObserver("o"), nullptr);
    EXPECT_EQ(target->getBehaviourTemplates().size(), 1u);
    EXPECT_TRUE(target->getListeners().empty()) << "listeners are not copied, and the target's are dropped";
    // The old records were made for the old quota and the old behaviours, so they are dropped. The
    // pool flag has to be cleared with them, or the next preparation would take the empty pool for
    // a finished one.
    EXPECT_EQ(freeCount(target->getParticlePool()), 0u);
    EXPECT_FALSE(target->isPrepared());
    EXPECT_FALSE(target->isPoolPrepared()) << "the emptied copy makes its records again";

    // And so the copy emits again.
    target->startParticleSystem();
    step(0.1f);
    // The pool is filled again with the 12 records of the copied quota.
    EXPECT_EQ(freeCount(target->getParticlePool()), 12u);
    EXPECT_EQ(target->getAliveParticleCount(), 1u);
}

TEST_F(NBParticleSystem3DTest, ACopyLeavesOutComponentsWhoseTypeItCannotMakeWithALogLine) {
    LogCapture capture;
    NBParticleSystem3D* source = makeTechnique("source");
    // A copy is made by creating a new emitter from the type of the old one. This one is created
    // without an argument and has no type that can be made again; the name set below serves the
    // log line.
    TestPointEmitter* untyped = TestPointEmitter::create();
    untyped->setName("made in code");
    source->addEmitter(untyped);
    // clone still returns a technique when a component cannot be copied; that component is simply
    // missing from it.
    NBParticleSystem3D* copy = source->clone();
    EXPECT_TRUE(copy->getEmitters().empty());
    EXPECT_TRUE(capture.sawLineContaining(
        "nimbus: technique 'source': emitter 'made in code' of type '' is not copied: no such type"));
}

TEST_F(NBParticleSystem3DTest, AClonedSystemHasClonesOfItsTechniquesInOrderWithEmptyPools) {
    NBParticleSystem3D* system = makeTechnique("system");
    // The names are deliberately not in alphabetical order, so a clone that sorted its children
    // would fail the last check.
    for (const char* name : {"c", "a", "b"}) {
        NBParticleSystem3D* technique = addChildTechnique(system, name);
        // Each emitter is named after its technique, so a component that landed in the wrong clone
        // would be noticed.
        technique->addEmitter(TestPointEmitter::create(tessel::joinText("emitter of ", name)));
    }
    // The source is running, with its records made, when it is cloned. The copy must take over the
    // setup but neither live particles nor the prepared state of the pools.
    system->startParticleSystem();
    step(0.1f);
    NBParticleSystem3D* copy = system->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getName(), "system");
    ASSERT_EQ(copy->getChildren().size(), 3u);
    std::vector<std::string> names;
    for (Node* child : copy->getChildren()) {
        auto* technique = dynamic_cast<NBParticleSystem3D*>(child);
        ASSERT_NE(technique, nullptr);
        names.push_back(technique->getName());
        ASSERT_EQ(technique->getEmitters().size(), 1u);
        EXPECT_EQ(technique->getEmitters()[0]->getName(),
                  tessel::joinText("emitter of ", technique->getName()));
        EXPECT_EQ(technique->getAliveParticleCount(), 0u);
        EXPECT_FALSE(technique->isPoolPrepared());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"c", "a", "b"}));
}

TEST_F(NBParticleSystem3DTest, DrawsWhileEnabledWithLiveParticlesAndDrawsTheClonesItCarries) {
    EmissionPair pair = makeEmissionPair();
    RecordingRender* render = RecordingRender::create();
    pair.emitting->setRender(render);
    RecordingRender* sparkRender = RecordingRender::create();
    pair.sparks->setRender(sparkRender);
    Renderer* renderer = Director::getInstance()->getRenderer();
    // draw is called directly. Before the start no particle is alive, and the render is not asked
    // at all.
    pair.emitting->draw(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(render->renderCount, 0) << "nothing alive";

    pair.system->startParticleSystem();
    step(0.1f);
    pair.emitting->draw(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(render->renderCount, 1);
    EXPECT_EQ(render->lastSystem, pair.emitting);
    ASSERT_NE(pair.emitting->getEmittedTechniquePool("sparks"), nullptr);
    // Each clone has a clone of the sparks' render, drawn by its carrier.
    for (const Particle3D* record : pair.emitting->getEmittedTechniquePool("sparks")->getActiveDataList()) {
        // The clones are not children of the system, so nothing else would draw them: the
        // technique that carries them passes the draw on. The render in each clone is a copy, so
        // its count starts at 0.
        auto* clone = static_cast<NBParticleSystem3D*>(static_cast<const NBParticle3D*>(record)->entity);
        EXPECT_EQ(static_cast<RecordingRender*>(clone->getRender())->renderCount, 1);
    }
    // The prototype's render stays unused, because it is the clones that hold the particles.
    EXPECT_EQ(sparkRender->renderCount, 0);

    // The particles are still alive here, so the unchanged count of 1 comes from the disabled
    // state alone.
    pair.emitting->setEnabled(false);
    pair.emitting->draw(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(render->renderCount, 1);
}

TEST_F(NBParticleSystem3DTest, AForcedEmissionEmitsAtOnceWithoutAdvancingAndOnlyWhileEnabled) {
    TestPointEmitter* emitter = nullptr;
    // With these arguments the emitter gives nothing during the step below, so the particles
    // counted later all come from forceEmission.
    NBParticleSystem3D* technique = makeEmittingTechnique(0.0f, 5.0f, 10.0f, &emitter);
    technique->setParticleQuota(6);
    technique->startParticleSystem();
    // The step prepares the technique and so makes the 6 records that forced emission takes from.
    step(0.1f);
    technique->setEnabled(false);
    // A disabled technique drops the request and does not keep it for later: after enabling, the
    // total is still limited to what the two new calls bring.
    technique->forceEmission(emitter, 4);
    EXPECT_EQ(technique->getAliveParticleCount(), 0u);
    technique->setEnabled(true);
    technique->forceEmission(emitter, 4);
    // The two calls ask for 4 + 4 = 8 with 6 records in the pool, so the second call gets the 2
    // that are left.
    technique->forceEmission(emitter, 4);
    EXPECT_EQ(technique->getAliveParticleCount(), 6u) << "at most the free records";
    for (const Particle3D* record : technique->getParticlePool().getActiveDataList()) {
        // No step has run since the emission, so the particles still lie at the origin where they
        // were emitted; an advance would have moved them.
        EXPECT_EQ(record->position, (Vec3{0, 0, 0}));
    }
}

TEST_F(NBParticleSystem3DTest, DestructionReleasesTheClonesAndComponents) {
    // The fixture's leak check counts every clone, record behaviour and component.
    EmissionPair pair = makeEmissionPair();
    pair.emitting->addBehaviourTemplate(NBBehaviour::create());
    pair.emitting->addObserver(RecordingObserver::create("o", nullptr));
    TestPointEmitter* emitterEmitter = TestPointEmitter::create("carrier");
    emitterEmitter->setEmitsType(Type::Emitter);
    emitterEmitter->setEmitsName("carried");
    // This puts an emitter that emits another emitter inside the sparks, so each clone of the
    // technique has emitted emitters of its own. Destruction then has to go through two levels of
    // pools.
    pair.sparks->addEmitter(emitterEmitter);
    pair.sparks->addEmitter(TestPointEmitter::create("carried"));
    pair.system->startParticleSystem();
    step(0.1f, 3);
    // The emitting technique can carry at most 2 clones and emits no visual particles, so a count
    // above 2 means that there are live particles inside the clones when everything is torn down.
    EXPECT_GT(pair.emitting->getAliveParticleCount(), 2u);
}

} // namespace
} // namespace tessel::test
