/*
 * Checks the handlers that observers run on particles, components and whole systems: how the
 * manager makes them by type word, how script properties reach them, and what handling does. Some
 * tests load a script, start the system and step it, so that an observer picks the particles;
 * others call handle directly with a technique, a particle or null, and a time in seconds.
 * Handlers that look something up by name try the given technique first and then its siblings
 * through the parent system, which is why hand-built techniques need their parent set. The
 * placement handler also keeps its target between calls and listens to that technique, so the last
 * tests watch how the two let go of each other.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "NimbusScriptSupport.h"
#include "base/PoolManager.h"
#include "base/TextJoin.h"
#include "nimbus/core/NBEventHandlerManager.h"
#include "nimbus/handlers/NBDoAffectorEventHandler.h"
#include "nimbus/handlers/NBDoEnableComponentEventHandler.h"
#include "nimbus/handlers/NBDoExpireEventHandler.h"
#include "nimbus/handlers/NBDoFreezeEventHandler.h"
#include "nimbus/handlers/NBDoPlacementParticleEventHandler.h"
#include "nimbus/handlers/NBDoScaleEventHandler.h"
#include "nimbus/handlers/NBDoStopSystemEventHandler.h"
#include "nimbus/observers/NBOnCountObserver.h"

namespace tessel::test {
namespace {

class NBEventHandlersTest : public NimbusScriptTest {
protected:
    /// The live particles of the technique's visual pool.
    static std::vector<NBParticle3D*> alive(NBParticleSystem3D* technique) {
        // Copies the pointers into a vector so that tests can index them. The pool still owns the
        // particles, so the list is good only until the next step.
        std::vector<NBParticle3D*> particles;
        for (Particle3D* particle : technique->getParticlePool().getActiveDataList()) {
            // The pool's list is typed by the base class; the unchecked cast relies on the visual
            // pool holding NBParticle3D objects.
            particles.push_back(static_cast<NBParticle3D*>(particle));
        }
        return particles;
    }
    static NBObserver* observerOf(NBParticleSystem3D* system, const std::string& technique,
                                  const std::string& name) {
        NBParticleSystem3D* found = techniqueOf(system, technique);
        // Gives null if either the technique or the observer is missing, so a caller can check the
        // result once.
        return found ? found->getObserver(name) : nullptr;
    }
};

TEST_F(NBEventHandlersTest, TheManagerMakesEachTypeWithATranslatorOfItsOwn) {
    struct Row {
        const char* word;
        // A reference, because type_info cannot be copied. The object behind a typeid expression
        // lives until the program ends.
        const std::type_info& type;
    };
    const Row rows[] = {
        {"DoAffector", typeid(NBDoAffectorEventHandler)},
        {"DoEnableComponent", typeid(NBDoEnableComponentEventHandler)},
        {"DoExpire", typeid(NBDoExpireEventHandler)},
        {"DoFreeze", typeid(NBDoFreezeEventHandler)},
        {"DoPlacementParticle", typeid(NBDoPlacementParticleEventHandler)},
        {"DoScale", typeid(NBDoScaleEventHandler)},
        {"DoStopSystem", typeid(NBDoStopSystemEventHandler)},
    };
    NBEventHandlerManager* manager = NBEventHandlerManager::Instance();
    std::vector<NBScriptTranslator*> seen;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word);
        NBEventHandler* handler = manager->createEventHandler(row.word);
        ASSERT_NE(handler, nullptr);
        // Applied to the dereferenced pointer, typeid gives the type of the object itself and not
        // of the NBEventHandler pointer, so a wrong subclass is caught.
        EXPECT_EQ(typeid(*handler), row.type);
        NBScriptTranslator* translator = manager->getTranslator(row.word);
        ASSERT_NE(translator, nullptr);
        // Compares with the translators of all earlier rows. Two type words that shared one
        // translator would fail here.
        for (NBScriptTranslator* other : seen) {
            EXPECT_NE(translator, other);
        }
        seen.push_back(translator);
    }
    // Type words match whole and with their case: an empty word, a lower-case start, a missing
    // prefix and an extra letter all yield null instead of a near match.
    for (const char* word : {"", "doExpire", "Expire", "DoExpires"}) {
        EXPECT_EQ(manager->getTranslator(word), nullptr) << word;
        EXPECT_EQ(manager->createEventHandler(word), nullptr) << word;
    }
}

TEST_F(NBEventHandlersTest, DoScaleCutsTheLifeOrStretchesTheDirectionByAFractionPerSecond) {
    // The fraction and type go into the script; the rest is the call's time and the values
    // expected after one call and after two. The direction is compared on its y axis alone, as the
    // particle moves along y.
    struct Case {
        const char* type;
        float fraction;
        float seconds;
        float lifeAfterOne;
        float lifeAfterTwo;
        Vec3 directionAfterOne;
    };
    const Case cases[] = {
        // 0.2 x 0.5 s: 10 % of what is left, per call.
        {"time_to_live", 0.2f, 0.5f, 9.0f, 8.1f, Vec3(0, 2, 0)},
        {"st_time_to_live", 0.5f, 1.0f, 5.0f, 2.5f, Vec3(0, 2, 0)},
        {"velocity", 0.5f, 1.0f, 10.0f, 10.0f, Vec3(0, 3, 0)},
        {"st_velocity", 0.2f, 0.5f, 10.0f, 10.0f, Vec3(0, 2.2f, 0)},
        // A word of neither kind is declined: the default (time to live) stays.
        {"sideways", 0.2f, 0.5f, 9.0f, 8.1f, Vec3(0, 2, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The handler is built through the script, so its translator is tested along with the
        // scaling. Nothing is started or stepped, and the observer serves only as the place to
        // fetch the handler from.
        NBParticleSystem3D* system = loadText(tessel::joinText(
            "system S\n{\n technique T\n {\n  observer OnEmission O\n  {\n   handler DoScale H\n   {\n"
            "    scale_fraction ",
            c.fraction, "\n    scale_type ", c.type, "\n   }\n  }\n }\n}\n"));
        ASSERT_NE(system, nullptr);
        NBObserver* observer = observerOf(system, "T", "O");
        ASSERT_NE(observer, nullptr);
        ASSERT_EQ(observer->getEventHandlers().size(), 1u);
        NBEventHandler* handler = observer->getEventHandlers().front();
        NBParticle3D particle;
        particle.timeToLive = 10.0f;
        particle.direction = Vec3(0, 2, 0);
        // The technique may be null here, since scaling touches nothing but the particle.
        handler->handle(nullptr, &particle, c.seconds);
        EXPECT_NEAR(particle.timeToLive, c.lifeAfterOne, 1e-5f);
        EXPECT_NEAR(particle.direction.y, c.directionAfterOne.y, 1e-5f);
        handler->handle(nullptr, &particle, c.seconds);
        // The second call works on what the first one left, so the cut compounds: 10 to 9 to 8.1,
        // where a fixed share of the first life would give 8.
        EXPECT_NEAR(particle.timeToLive, c.lifeAfterTwo, 1e-5f);
        handler->handle(nullptr, nullptr, c.seconds); // no particle: nothing to scale
    }
}

TEST_F(NBEventHandlersTest, FreezeExpireAndScaleActOnTheParticlesTheirObserversPick) {
    NBParticleSystem3D* system = load("fx/scripts/handlers.nimbus");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* fountain = techniqueOf(system, "Fountain");
    ASSERT_NE(fountain, nullptr);
    system->startParticleSystem();
    step(0.1f, 6);
    // One particle a frame: the first two are frozen, the third was expired, three more move on.
    const std::vector<NBParticle3D*> particles = alive(fountain);
    // Six frames emit six particles and one has expired. The size is asserted because the loop
    // further down indexes spent with it.
    ASSERT_EQ(particles.size(), 5u);
    int frozen = 0;
    for (NBParticle3D* particle : particles) {
        frozen += particle->frozen ? 1 : 0;
    }
    EXPECT_EQ(frozen, 2);
    // Lives spent: a frame each (the emission frame included) plus 0.1 s cut at emission (0.2 x 0.1 s of
    // 5 s); the third particle, gone, leaves the gap at 0.5.
    const float spent[] = {0.7f, 0.6f, 0.4f, 0.3f, 0.2f};
    for (size_t i = 0; i < particles.size(); ++i) {
        EXPECT_NEAR(particles[i]->totalTimeToLive - particles[i]->timeToLive, spent[i], 1e-4f) << i;
    }
    for (NBParticle3D* particle : particles) {
        if (particle->frozen) {
            EXPECT_EQ(particle->position, particle->initialPosition) << "a frozen particle stays put";
        }
    }
}

TEST_F(NBEventHandlersTest, DoEnableComponentFindsTheEmitterInASiblingTechnique) {
    NBParticleSystem3D* system = load("fx/scripts/handlers.nimbus");
    ASSERT_NE(system, nullptr);
    // Sprinkler sits in Garden, while the technique named Switch has a Spout of its own and
    // Fountain has another. Neither Spout may be touched when Sprinkler is switched off.
    NBEmitter* sprinkler = techniqueOf(system, "Garden")->getEmitter("Sprinkler");
    NBEmitter* ownSpout = techniqueOf(system, "Switch")->getEmitter("Spout");
    ASSERT_NE(sprinkler, nullptr);
    system->startParticleSystem();
    // Checked before any step, so that the later change is known to come from the frames and not
    // from the script or the start.
    EXPECT_TRUE(sprinkler->isEnabled());
    step(0.1f, 3);
    EXPECT_FALSE(sprinkler->isEnabled());
    EXPECT_TRUE(ownSpout->isEnabled());
    EXPECT_TRUE(techniqueOf(system, "Fountain")->getEmitter("Spout")->isEnabled());
}

TEST_F(NBEventHandlersTest, DoEnableComponentPrefersItsOwnTechniqueAndReachesEveryKind) {
    NBParticleSystem3D* system = NBParticleSystem3D::create();
    enter(system);
    NBParticleSystem3D* own = addChildTechnique(system, "Own");
    NBParticleSystem3D* other = addChildTechnique(system, "Other");
    // The handler reaches the sibling technique through this parent link, so both techniques get
    // it.
    own->setParentParticleSystem(system);
    other->setParentParticleSystem(system);
    // Both techniques get components with the same names, so a name alone does not settle which
    // one is meant and the order of the search shows.
    for (NBParticleSystem3D* technique : {own, other}) {
        technique->addEmitter(TestPointEmitter::create("Spout"));
        technique->addAffector(RecordingAffector::create("Push", nullptr));
        technique->addObserver(RecordingObserver::create("Eye", nullptr));
    }
    using Type = NBDoEnableComponentEventHandler::ComponentType;
    struct Case {
        Type type;
        const char* name;
    };
    for (const Case& c : {Case{Type::Emitter, "Spout"}, Case{Type::Affector, "Push"},
                          Case{Type::Observer, "Eye"}, Case{Type::Technique, "Other"}}) {
        SCOPED_TRACE(c.name);
        // A new handler for each kind, always run from Own. The first three names exist in both
        // techniques and must resolve to Own's; the technique name leads to the sibling.
        auto* handler = NBDoEnableComponentEventHandler::create();
        handler->setComponentType(c.type);
        handler->setComponentName(c.name);
        handler->setComponentEnabled(false);
        handler->handle(own, nullptr, 0.1f);
    }
    EXPECT_FALSE(own->getEmitter("Spout")->isEnabled());
    EXPECT_TRUE(other->getEmitter("Spout")->isEnabled());
    EXPECT_FALSE(own->getAffector("Push")->isEnabled());
    EXPECT_TRUE(other->getAffector("Push")->isEnabled());
    EXPECT_FALSE(own->getObserver("Eye")->isEnabled());
    EXPECT_TRUE(other->getObserver("Eye")->isEnabled());
    // Disabling the technique Other is separate from its parts: the emitter, affector and observer
    // in it are still enabled.
    EXPECT_FALSE(other->isEnabled());
    EXPECT_TRUE(own->isEnabled());
    // In a sibling only.
    auto* handler = NBDoEnableComponentEventHandler::create();
    other->addEmitter(TestPointEmitter::create("OnlyThere"));
    // No component type is set, which leaves the default kind, Emitter. The sibling was disabled
    // above and is searched all the same.
    handler->setComponentName("OnlyThere");
    handler->setComponentEnabled(false);
    handler->handle(own, nullptr, 0.1f);
    EXPECT_FALSE(other->getEmitter("OnlyThere")->isEnabled());
}

TEST_F(NBEventHandlersTest, EnableComponentAppliesKindAndNameBeforeTheFlagIsRead) {
    NBParticleSystem3D* system = loadText(R"(system S
{
 technique T
 {
  observer OnEmission O
  {
   handler DoEnableComponent A
   {
    enable_component observer_component Eye
   }
   handler DoEnableComponent B
   {
    enable_component affector_component Push true
    enable_component bogus_component Spout maybe
   }
  }
 }
}
)");
    ASSERT_NE(system, nullptr);
    // Nothing is started: the checks read what the translator stored in each handler. Eye, Push
    // and Spout need not exist, as names are kept as plain words at this point.
    NBObserver* observer = observerOf(system, "T", "O");
    ASSERT_NE(observer, nullptr);
    ASSERT_EQ(observer->getEventHandlers().size(), 2u);
    auto* a = dynamic_cast<NBDoEnableComponentEventHandler*>(observer->getEventHandlers()[0]);
    // Handlers keep their order from the script, so index 0 is A and index 1 is B.
    auto* b = dynamic_cast<NBDoEnableComponentEventHandler*>(observer->getEventHandlers()[1]);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Two values are declined whole.
    EXPECT_EQ(a->getComponentType(), NBDoEnableComponentEventHandler::ComponentType::Emitter);
    EXPECT_EQ(a->getComponentName(), "");
    // An unknown kind word keeps the kind; the name and (as any word reads as a flag) the flag apply.
    EXPECT_EQ(b->getComponentType(), NBDoEnableComponentEventHandler::ComponentType::Affector);
    EXPECT_EQ(b->getComponentName(), "Spout");
    // The word maybe reads as false and replaces the true set by the line before, which proves
    // that the second line was applied in spite of its unknown kind.
    EXPECT_FALSE(b->isComponentEnabled());
}

TEST_F(NBEventHandlersTest, DoStopSystemStopsTheWholeSystemOnlyInsideOne) {
    NBParticleSystem3D* system = load("fx/scripts/stop_system.nimbus");
    ASSERT_NE(system, nullptr);
    system->startParticleSystem();
    // Two frames are too early for the stop, so Long is still running; the four frames after that
    // take the system past it.
    step(0.1f, 2);
    EXPECT_EQ(techniqueOf(system, "Long")->getState(), ParticleSystem3D::State::Running);
    step(0.1f, 4);
    EXPECT_EQ(system->getState(), ParticleSystem3D::State::Stopped);
    NBParticleSystem3D* slow = techniqueOf(system, "Long");
    EXPECT_EQ(slow->getState(), ParticleSystem3D::State::Stopped);
    EXPECT_GT(slow->getAliveParticleCount(), 0u) << "the particles live out their lives";
    // Taken after the stop, so that the three further frames can show both that nothing new is
    // emitted and that no living particle is removed.
    const unsigned int count = slow->getAliveParticleCount();
    step(0.1f, 3);
    EXPECT_EQ(slow->getAliveParticleCount(), count) << "nothing more is emitted";

    NBParticleSystem3D* lone = makeTechnique("Lone");
    lone->startParticleSystem();
    // A technique without a system around it has nothing to stop: the handler leaves it running
    // instead of stopping the technique itself.
    NBDoStopSystemEventHandler::create()->handle(lone, nullptr, 0.1f);
    EXPECT_EQ(lone->getState(), ParticleSystem3D::State::Running);
}

TEST_F(NBEventHandlersTest, DoAffectorRunsTheNamedAffectorWhereverItIsFound) {
    NBParticleSystem3D* system = NBParticleSystem3D::create();
    enter(system);
    NBParticleSystem3D* own = addChildTechnique(system, "Own");
    NBParticleSystem3D* other = addChildTechnique(system, "Other");
    own->setParentParticleSystem(system);
    other->setParentParticleSystem(system);
    RecordingAffector* push = RecordingAffector::create("Push", nullptr);
    push->setEnabled(false); // run all the same
    // The affector is added to the sibling and the handler is called for Own, so it can be found
    // only through the parent system.
    other->addAffector(push);
    NBDoAffectorEventHandler* handler = NBDoAffectorEventHandler::create();
    handler->setAffectorName("Push");
    NBParticle3D particle;
    handler->handle(own, &particle, 0.1f);
    EXPECT_EQ(push->updateCount, 1);
    // The particle that was handed in must arrive as the same object, so its address is compared.
    EXPECT_EQ(push->lastParticle, &particle);
    handler->handle(own, nullptr, 0.1f); // an observer that tests once a frame gives no particle
    EXPECT_EQ(push->updateCount, 1);
    EXPECT_EQ(push->lastParticle, &particle);
    handler->setAffectorName("Nowhere");
    // Neither an unknown name nor a technique without a parent system may fail or run another
    // affector, so the count stays at 1.
    handler->handle(own, &particle, 0.1f);
    NBParticleSystem3D* lone = makeTechnique("Lone");
    handler->handle(lone, &particle, 0.1f);
    EXPECT_EQ(push->updateCount, 1);
}

TEST_F(NBEventHandlersTest, PlacedParticlesTakeTheObservedParticlesPositionAndColour) {
    NBParticleSystem3D* system = load("fx/scripts/placement.nimbus");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* sparks = techniqueOf(system, "Sparks");
    ASSERT_NE(sparks, nullptr);
    std::vector<Emitted> placed;
    std::vector<Emitted> own;
    RecordingListener listener;
    listener.onEmitted = [&](NBParticle3D* p) {
        // Copies the values at the moment of emission, because the particle goes on moving and
        // changing afterwards.
        const Emitted e{p->position, p->initialPosition, p->direction, p->color, 0, p->parentEmitter};
        (p->color == Vec4(1, 0, 0, 1) ? placed : own).push_back(e);
    };
    system->startParticleSystem();
    step(0.1f);
    // Added after a first frame, so the counts below cover exactly the four frames that follow: 4
    // x 1 x 3 placed particles and 4 of its own.
    sparks->addListener(&listener);
    step(0.1f, 4);
    // The listener lives on the stack and its callback refers to local vectors, so it is taken off
    // before the test leaves them.
    sparks->removeListener(&listener);
    ASSERT_EQ(placed.size(), 12u) << "three per source particle, one source particle a frame";
    for (const Emitted& e : placed) {
        EXPECT_EQ(e.position, Vec3(0, 5, 0));
        EXPECT_EQ(e.initialPosition, Vec3(0, 5, 0));
    }
    ASSERT_EQ(own.size(), 4u);
    for (const Emitted& e : own) {
        EXPECT_EQ(e.color, Vec4(0, 1, 0, 1)) << "Sparks' own emission keeps its emitter's colour";
        EXPECT_EQ(e.position, Vec3(0, 0, 0));
    }
    auto* handler = dynamic_cast<NBDoPlacementParticleEventHandler*>(
        observerOf(system, "Source", "Spawn")->getEventHandlers().front());
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(handler->isEmitterFound());
    EXPECT_EQ(handler->getNumberOfParticles(), 3u);
}

// Placed particles are emitted too, so an emission observer in the placing technique places for them
// in turn: the pool's quota ends the chain within the frame.
TEST_F(NBEventHandlersTest, PlacingIntoItsOwnTechniqueStopsAtTheQuota) {
    // One source particle a frame (10 per second x 0.1 s) calls for two placed ones, and each of
    // those for two more. Placer has a rate of 0, so it emits only when the handler forces it.
    NBParticleSystem3D* system = loadText(R"(system S
{
 technique T
 {
  visual_particle_quota 50
  emitter Point Source
  {
   emission_rate 10
   time_to_live 5
  }
  emitter Point Placer
  {
   emission_rate 0
  }
  observer OnEmission Spawn
  {
   handler DoPlacementParticle Place
   {
    force_emitter Placer
    number_of_particles 2
   }
  }
 }
}
)");
    ASSERT_NE(system, nullptr);
    system->startParticleSystem();
    step(0.1f, 3);
    // Doubling from one particle gives 31 after four rounds and would pass 50 in the fifth, so the
    // pool is full at once. Lives of 5 s outlast the 0.3 s, so the count stays at the quota.
    EXPECT_EQ(techniqueOf(system, "T")->getAliveParticleCount(), 50u);
}

TEST_F(NBEventHandlersTest, APlacementHandlerWithoutItsEmitterSearchesAgainAndPlacesNothing) {
    TestPointEmitter* emitter = nullptr;
    NBParticleSystem3D* technique = makeEmittingTechnique(0.0f, 5.0f, 0.0f, &emitter, "Place");
    technique->startParticleSystem();
    step(0.1f);
    NBDoPlacementParticleEventHandler* handler = NBDoPlacementParticleEventHandler::create();
    // No emitter has this name yet. The handler must place nothing and must not remember the
    // failure as final.
    handler->setForceEmitterName("Later");
    NBParticle3D base;
    handler->handle(technique, &base, 0.1f);
    EXPECT_FALSE(handler->isEmitterFound());
    EXPECT_EQ(technique->getAliveParticleCount(), 0u);
    // Renaming the existing emitter makes the same search succeed on the next call. One particle
    // follows, since no number was set on the handler.
    emitter->setName("Later");
    handler->handle(technique, &base, 0.1f);
    EXPECT_TRUE(handler->isEmitterFound());
    EXPECT_EQ(technique->getAliveParticleCount(), 1u);
}

TEST_F(NBEventHandlersTest, APlacementHandlerAndItsTargetForgetEachOtherWhenEitherDies) {
    TestPointEmitter* emitter = nullptr;
    NBParticleSystem3D* technique = makeEmittingTechnique(0.0f, 5.0f, 0.0f, &emitter, "Place");
    technique->startParticleSystem();
    step(0.1f);
    NBParticle3D base;
    {
        // The handler is held by the autorelease pool alone, so clearing the pool below destroys
        // it while the technique lives on.
        NBDoPlacementParticleEventHandler* handler = NBDoPlacementParticleEventHandler::create();
        handler->setForceEmitterName("emitter");
        handler->handle(technique, &base, 0.1f);
        // Handling has made the handler a listener of the technique it places into. This link has
        // to be undone when either side dies.
        ASSERT_EQ(technique->getListeners().size(), 1u);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    EXPECT_TRUE(technique->getListeners().empty()) << "a dead handler is not called";
    // A further frame after the handler's death would call it if the technique still held its
    // pointer.
    step(0.1f);

    // The target dies first: the handler looks its emitter up again instead of using the old one.
    auto* handler = NBDoPlacementParticleEventHandler::create();
    // This handler has to outlive the pool clearing further down, so the test holds its own
    // reference until the release at the end.
    handler->retain();
    NBParticleSystem3D* doomed = NBParticleSystem3D::create();
    // Keeps the technique under the test's control: release gives this reference back and clearing
    // the pool drops the remaining one, so it dies exactly between the two handle calls.
    doomed->retain();
    doomed->addEmitter(TestPointEmitter::create("emitter"));
    doomed->startParticleSystem();
    handler->setForceEmitterName("emitter");
    handler->handle(doomed, &base, 0.1f);
    EXPECT_TRUE(handler->isEmitterFound());
    doomed->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    // The emitter found earlier died with its technique. The handler has to search again by name
    // in the technique it is given now, and registers there as a listener.
    handler->handle(technique, &base, 0.1f);
    EXPECT_TRUE(handler->isEmitterFound());
    EXPECT_EQ(technique->getListeners().size(), 1u);
    handler->release();
}

TEST_F(NBEventHandlersTest, TheTranslatorsReadEveryPropertyAndDeclineBadValues) {
    NBParticleSystem3D* system = load("fx/scripts/bad_observers.nimbus");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* technique = techniqueOf(system, "Broken");
    ASSERT_NE(technique, nullptr);
    // Asserted before indexing, because the next lines take the observer and its handlers by
    // position.
    ASSERT_EQ(technique->getObservers().size(), 2u) << "the unknown type makes nothing";
    auto* count = dynamic_cast<NBOnCountObserver*>(technique->getObservers()[0]);
    ASSERT_NE(count, nullptr);
    // Only the mode words of the properties whose number failed are kept.
    EXPECT_EQ(count->getCountThreshold(), 0u);
    EXPECT_EQ(count->getCompare(), NBComparison::Equals);
    ASSERT_EQ(count->getEventHandlers().size(), 3u);
    // The handlers are taken in script order and cast to their concrete types; a null result would
    // mean that a broken property had shifted or replaced one.
    auto* enable = dynamic_cast<NBDoEnableComponentEventHandler*>(count->getEventHandlers()[0]);
    ASSERT_NE(enable, nullptr);
    EXPECT_EQ(enable->getComponentType(), NBDoEnableComponentEventHandler::ComponentType::Emitter);
    EXPECT_EQ(enable->getComponentName(), "Spout");
    auto* scale = dynamic_cast<NBDoScaleEventHandler*>(count->getEventHandlers()[1]);
    ASSERT_NE(scale, nullptr);
    // Declined values leave the handler usable: a fraction of 0.2 on the time to live, and for the
    // placement handler below one particle that inherits the position but not the colour.
    EXPECT_FLOAT_EQ(scale->getScaleFraction(), 0.2f);
    EXPECT_EQ(scale->getScaleType(), NBDoScaleEventHandler::ScaleType::TimeToLive);
    auto* place = dynamic_cast<NBDoPlacementParticleEventHandler*>(count->getEventHandlers()[2]);
    ASSERT_NE(place, nullptr);
    // Without an emitter name this handler has no target to place with, yet it stays in the
    // observer's list and must not disturb the run below.
    EXPECT_EQ(place->getForceEmitterName(), "");
    EXPECT_EQ(place->getNumberOfParticles(), 1u);
    EXPECT_TRUE(place->isInherit(NBDoPlacementParticleEventHandler::Inherit::Position));
    EXPECT_FALSE(place->isInherit(NBDoPlacementParticleEventHandler::Inherit::Colour));
    // The system still runs.
    system->startParticleSystem();
    step(0.1f, 5);
    EXPECT_GT(technique->getAliveParticleCount(), 0u);
}

} // namespace
} // namespace tessel::test
