/*
 * Tests each observer type, both alone and in running techniques. Most tests build a small script,
 * load it, and either call observe() on a hand-made particle or attach a FrameHandler and step the
 * system, then compare the frames in which it fired. The fixture's frame counter links the two:
 * frames() raises it before each step and the handler reads it through a pointer. Tests that run
 * several systems set the counter back to 0 for each. The remaining tests cover the manager, the
 * common properties, copying, and a script that holds every observer.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "NimbusScriptSupport.h"
#include "base/TextJoin.h"
#include "nimbus/core/NBEventHandler.h"
#include "nimbus/core/NBObserver.h"
#include "nimbus/core/NBObserverManager.h"
#include "nimbus/observers/NBOnClearObserver.h"
#include "nimbus/observers/NBOnCollisionObserver.h"
#include "nimbus/observers/NBOnCountObserver.h"
#include "nimbus/observers/NBOnEmissionObserver.h"
#include "nimbus/observers/NBOnEventFlagObserver.h"
#include "nimbus/observers/NBOnExpireObserver.h"
#include "nimbus/observers/NBOnPositionObserver.h"
#include "nimbus/observers/NBOnQuotaObserver.h"
#include "nimbus/observers/NBOnRandomObserver.h"
#include "nimbus/observers/NBOnTimeObserver.h"
#include "nimbus/observers/NBOnVelocityObserver.h"

namespace tessel::test {
namespace {

/// Notes the frame of each call and the particle it was given.
class FrameHandler : public NBEventHandler {
public:
    // Keeps the address of the counter and not its value, so each call sees the current frame. The
    // counter must outlive the handler's last call.
    static FrameHandler* create(const int* frame) {
        auto* handler = new FrameHandler();
        handler->autorelease();
        handler->_frame = frame;
        return handler;
    }
    // The particle may be null, since some observers fire for the frame and not for a particle.
    // The pointers are kept for counting and null checks only, because a pooled particle can be
    // reused later.
    void handle(NBParticleSystem3D*, NBParticle3D* particle, float) override {
        frames.push_back(*_frame);
        particles.push_back(particle);
    }
    std::vector<int> frames;
    std::vector<NBParticle3D*> particles;

private:
    const int* _frame = nullptr;
};

// Builds one-technique scripts, attaches a recording handler and numbers the frames. The order is
// loadObserver, then watch, which starts the system, then frames.
class NBObserversTest : public NimbusScriptTest {
protected:
    /// One technique "T" with a point emitter of `emitter` properties (none: no emitter) and the observer
    /// section `observer`, loaded and entered.
    NBParticleSystem3D* loadObserver(const std::string& emitter, const std::string& observer) {
        std::string text = "system S\n{\n technique T\n {\n";
        // Without emitter properties the section is left out, giving a technique that makes no
        // particles of its own. That suits the tests that call the observer directly.
        if (!emitter.empty()) {
            text += tessel::joinText("  emitter Point E\n  {\n", emitter, "\n  }\n");
        }
        text += observer + "\n }\n}\n";
        return loadText(text);
    }
    /// The first observer of technique "T", with a frame handler added; the system started.
    NBObserver* watch(NBParticleSystem3D* system, FrameHandler** outHandler) {
        NBParticleSystem3D* technique = techniqueOf(system, "T");
        EXPECT_NE(technique, nullptr);
        // EXPECT does not leave the function, so the null return is what stops a caller: callers
        // that go on to use the handler assert on the result first.
        if (technique == nullptr || technique->getObservers().empty()) {
            return nullptr;
        }
        NBObserver* observer = technique->getObservers().front();
        *outHandler = FrameHandler::create(&_frame);
        // Added before the start, so the handler is in place for the first frame.
        observer->addEventHandler(*outHandler);
        system->startParticleSystem();
        return observer;
    }
    /// Steps `frames` frames of `deltaSeconds`, numbering them from 1.
    void frames(int count, float deltaSeconds = 0.1f) {
        for (int i = 0; i < count; ++i) {
            // Raised before the step, so a handler called within the first step notes frame 1.
            ++_frame;
            step(deltaSeconds);
        }
    }

    // Read by the handlers through its address. A test that loops over several systems must reset
    // it, or the frames of the second system would go on from the first.
    int _frame = 0;
};

TEST_F(NBObserversTest, TheManagerMakesEachTypeWithATranslatorOfItsOwn) {
    struct Row {
        const char* word;
        // A reference, because std::type_info cannot be copied.
        const std::type_info& type;
    };
    const Row rows[] = {
        {"OnClear", typeid(NBOnClearObserver)},         {"OnCollision", typeid(NBOnCollisionObserver)},
        {"OnCount", typeid(NBOnCountObserver)},         {"OnEmission", typeid(NBOnEmissionObserver)},
        {"OnEventFlag", typeid(NBOnEventFlagObserver)}, {"OnExpire", typeid(NBOnExpireObserver)},
        {"OnPosition", typeid(NBOnPositionObserver)},   {"OnQuota", typeid(NBOnQuotaObserver)},
        {"OnRandom", typeid(NBOnRandomObserver)},       {"OnTime", typeid(NBOnTimeObserver)},
        {"OnVelocity", typeid(NBOnVelocityObserver)},
    };
    NBObserverManager* manager = NBObserverManager::Instance();
    std::vector<NBScriptTranslator*> seen;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word);
        NBObserver* observer = manager->createObserver(row.word);
        ASSERT_NE(observer, nullptr);
        // Dereferencing gives the dynamic type of the object, so an observer of the wrong class
        // fails even though the pointer type is the base.
        EXPECT_EQ(typeid(*observer), row.type);
        NBScriptTranslator* translator = manager->getTranslator(row.word);
        ASSERT_NE(translator, nullptr);
        // Compares with every translator found so far, so that two types sharing one would be
        // caught.
        for (NBScriptTranslator* other : seen) {
            EXPECT_NE(translator, other);
        }
        seen.push_back(translator);
    }
    // Words must match in full and in case: a lower-case start, an extra letter and a missing
    // prefix each find neither a translator nor an observer.
    for (const char* word : {"", "onCount", "OnCounts", "Count"}) {
        EXPECT_EQ(manager->getTranslator(word), nullptr) << word;
        EXPECT_EQ(manager->createObserver(word), nullptr) << word;
    }
}

TEST_F(NBObserversTest, ReadsTheCommonPropertiesAndHandlersInScriptOrder) {
    NBParticleSystem3D* system = loadObserver("", R"(
  observer OnExpire Watch
  {
   enabled false
   observe_particle_type emitter_particle
   observe_interval 0.5
   observe_until_event true
   handler DoFreeze First
   {
   }
   handler DoExpire Second
   {
   }
   handler DoNothing Third
   {
   }
  })");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* technique = techniqueOf(system, "T");
    ASSERT_EQ(technique->getObservers().size(), 1u);
    NBObserver* observer = technique->getObservers().front();
    EXPECT_EQ(observer->getName(), "Watch");
    EXPECT_EQ(observer->getObserverType(), "OnExpire");
    EXPECT_EQ(observer->getParticleSystem(), technique);
    EXPECT_EQ(observer->getParticleTypeToObserve(), NBParticle3D::ParticleType::Emitter);
    EXPECT_FLOAT_EQ(observer->getObserverInterval(), 0.5f);
    EXPECT_TRUE(observer->isObserveUntilEvent());
    // Of the three handlers, DoNothing is no known type and is dropped; the other two keep their
    // order.
    ASSERT_EQ(observer->getEventHandlers().size(), 2u) << "an unknown handler type makes nothing";
    EXPECT_EQ(observer->getEventHandlers()[0]->getName(), "First");
    EXPECT_EQ(observer->getEventHandlers()[0]->getEventHandlerType(), "DoFreeze");
    EXPECT_EQ(observer->getEventHandlers()[1]->getName(), "Second");
    EXPECT_EQ(observer->getEventHandlers()[1]->getParentObserver(), observer);
    // The first setEnabled is the one every start restores.
    system->startParticleSystem();
    // The script's enabled false was the first setting, so the start leaves the observer disabled.
    EXPECT_FALSE(observer->isEnabled());
}

TEST_F(NBObserversTest, AnUnknownTypeOrKindWordMakesOrChangesNothing) {
    NBParticleSystem3D* system = loadObserver("", R"(
  observer OnNothing Ghost
  {
   handler DoFreeze Lost
   {
   }
  }
  observer OnEmission Plain
  {
   observe_particle_type visual
   observe_interval nan
   enabled
  })");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* technique = techniqueOf(system, "T");
    // The unknown OnNothing makes no observer, and the handler inside it goes with it. Reading
    // continues with the next observer.
    ASSERT_EQ(technique->getObservers().size(), 1u);
    NBObserver* observer = technique->getObservers().front();
    EXPECT_EQ(observer->getName(), "Plain");
    // Without a kind set the observer keeps observing every kind: an emitter particle is observed.
    NBParticle3D particle;
    particle.particleType = NBParticle3D::ParticleType::Emitter;
    // OnEmission tests this flag, so without it the observer would stay silent and the check on
    // the kind would prove nothing.
    particle.eventFlags = NBParticle3D::kEventEmitted;
    // The system is not stepped here, so a local counter that stays at 0 is enough for the
    // handler.
    int frame = 0;
    FrameHandler* handler = FrameHandler::create(&frame);
    observer->addEventHandler(handler);
    observer->updateObserver(&particle, 0.1f, true);
    EXPECT_EQ(handler->particles.size(), 1u);
    // The interval stays at its default of 0.05 s.
    EXPECT_FLOAT_EQ(observer->getObserverInterval(), 0.05f) << "a NaN interval is refused";
    // The property enabled without a value is ignored too, which leaves the observer switched on.
    EXPECT_TRUE(observer->isEnabled());
}

// The count starts at 1 and counts the emitted particles the observer sees; one particle a frame.
TEST_F(NBObserversTest, OnCountFiresByItsModeAgainstTheEmittedCount) {
    struct Case {
        const char* property;
        std::vector<int> frames;
    };
    // The count is 1 at the first particle. For less_than 3 the frames give 1, 2, 3, so frames 1
    // and 2 fire; for less_than 1 even the first count is too high. In the last case the mode is
    // greater_than while the threshold stays 0, so each count from 1 to 8 fires.
    const Case cases[] = {
        {"count_threshold less_than 3", {1, 2}},
        {"count_threshold less_than 1", {}},
        {"count_threshold equals 5", {5}},
        {"count_threshold greater_than 5", {6, 7, 8}},
        // One value is declined: the defaults (less_than 0) never fire.
        {"count_threshold 3", {}},
        // The mode is taken before the number fails to read.
        {"count_threshold greater_than many", {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        // Each case runs a new system, and its expected frames are numbered from 1.
        _frame = 0;
        // 10 particles a second in frames of 0.1 s make one particle a frame, so the frame number
        // equals the count. The life of 100 s keeps them alive for the final check.
        NBParticleSystem3D* system =
            loadObserver("emission_rate 10\n time_to_live 100",
                         tessel::joinText("observer OnCount C\n{\n", c.property, "\n}"));
        ASSERT_NE(system, nullptr);
        FrameHandler* handler = nullptr;
        ASSERT_NE(watch(system, &handler), nullptr);
        frames(8);
        EXPECT_EQ(handler->frames, c.frames);
        EXPECT_EQ(techniqueOf(system, "T")->getAliveParticleCount(), 8u) << "one particle a frame";
    }
}

TEST_F(NBObserversTest, OnTimeEqualsWithinOnePercentOfTheAge) {
    NBParticleSystem3D* system = loadObserver("", "observer OnTime Age\n{\n on_time equals 1\n}");
    ASSERT_NE(system, nullptr);
    auto* observer = dynamic_cast<NBOnTimeObserver*>(techniqueOf(system, "T")->getObservers().front());
    ASSERT_NE(observer, nullptr);
    EXPECT_EQ(observer->getCompare(), NBComparison::Equals);
    struct Case {
        float age;
        bool fires;
    };
    // The tolerance is one percent of the age itself. At 1.005 the difference 0.005 is within
    // 0.01005, so it fires; at 1.02 the difference 0.02 is more than 0.0102, so it does not. The
    // same holds below the threshold for 0.995 and 0.98.
    for (const Case& c :
         {Case{1.005f, true}, Case{1.02f, false}, Case{0.995f, true}, Case{0.98f, false}, Case{1.0f, true}}) {
        SCOPED_TRACE(c.age);
        NBParticle3D particle;
        particle.totalTimeToLive = 10.0f;
        // The age is not stored; it is the total life minus the life that is left.
        particle.timeToLive = 10.0f - c.age;
        EXPECT_EQ(observer->observe(&particle, 0.1f), c.fires);
    }
    EXPECT_FALSE(observer->observe(nullptr, 0.1f)) << "the age of no particle";
}

TEST_F(NBObserversTest, OnTimeSinceTheStartIsTestedEveryFrameWithNoParticleAlive) {
    // The emission rate of 0 keeps the technique empty, so only a test made once per frame, not
    // once per particle, can fire here.
    NBParticleSystem3D* system =
        loadObserver("emission_rate 0",
                     "observer OnTime Clock\n{\n since_start_system true\n on_time greater_than 0.25\n}");
    ASSERT_NE(system, nullptr);
    FrameHandler* handler = nullptr;
    ASSERT_NE(watch(system, &handler), nullptr);
    frames(6);
    // Once a frame from the first frame that starts past 0.25 s (the fourth starts at 0.3 s), always
    // without a particle.
    EXPECT_EQ(handler->frames, (std::vector<int>{4, 5, 6}));
    for (NBParticle3D* particle : handler->particles) {
        EXPECT_EQ(particle, nullptr);
    }
}

TEST_F(NBObserversTest, OnRandomDrawsOnceAFrameAgainstItsThreshold) {
    for (const char* threshold : {"1", "0"}) {
        SCOPED_TRACE(threshold);
        _frame = 0;
        NBParticleSystem3D* system =
            loadObserver("emission_rate 100\n time_to_live 100",
                         tessel::joinText("observer OnRandom R\n{\n random_threshold ", threshold, "\n}"));
        ASSERT_NE(system, nullptr);
        FrameHandler* handler = nullptr;
        ASSERT_NE(watch(system, &handler), nullptr);
        frames(40);
        // No draw gets past a threshold of 1, so the handler must stay silent through all 40
        // frames.
        if (std::string(threshold) == "1") {
            EXPECT_TRUE(handler->frames.empty());
        } else {
            // Never more than once a frame, whatever the number of particles, and without one.
            EXPECT_GE(handler->frames.size(), 39u);
            EXPECT_LE(handler->frames.size(), 40u);
            for (NBParticle3D* particle : handler->particles) {
                EXPECT_EQ(particle, nullptr);
            }
        }
    }
}

TEST_F(NBObserversTest, OnClearFiresOncePerEmptying) {
    NBParticleSystem3D* system =
        loadObserver("emission_rate 10\n time_to_live 0.25\n duration 0.2", "observer OnClear Empty\n{\n}");
    ASSERT_NE(system, nullptr);
    FrameHandler* handler = nullptr;
    ASSERT_NE(watch(system, &handler), nullptr);
    NBParticleSystem3D* technique = techniqueOf(system, "T");
    frames(10);
    ASSERT_EQ(handler->frames.size(), 1u);
    EXPECT_EQ(technique->getAliveParticleCount(), 0u);
    // The event belongs to the technique as a whole, so the handler gets no particle.
    EXPECT_EQ(handler->particles.front(), nullptr);
    frames(5);
    EXPECT_EQ(handler->frames.size(), 1u) << "an empty technique is not emptied again";
    // New particles, gone again: a second emptying.
    technique->forceEmission(technique->getEmitters().front(), 2);
    frames(5);
    EXPECT_EQ(handler->frames.size(), 2u);
}

TEST_F(NBObserversTest, OnQuotaComparesTheLiveParticlesWithTheQuotaOfItsKindOrAllSummed) {
    // With no kind the live particles are held against 500 + 10 + 50 = 560, which the visual
    // particles alone cannot reach. With the visual kind they are held against 500.
    for (const char* kind : {"", "observe_particle_type visual_particle"}) {
        SCOPED_TRACE(kind);
        _frame = 0;
        // 500 visual particles at most; the emitted quotas are the defaults 10 and 50.
        const std::string text =
            tessel::joinText("system S\n{\n technique T\n {\n  visual_particle_quota 500\n"
                             "  emitter Point E\n  {\n   emission_rate 10000\n   time_to_live 100\n  }\n"
                             "  observer OnQuota Full\n  {\n   ",
                             std::string(kind), "\n  }\n }\n}\n");
        // The rate of 10000 asks for 1000 particles in a frame of 0.1 s, twice the visual quota,
        // so the pool is full after the first frame.
        NBParticleSystem3D* system = loadText(text);
        ASSERT_NE(system, nullptr);
        FrameHandler* handler = nullptr;
        ASSERT_NE(watch(system, &handler), nullptr);
        frames(3);
        EXPECT_EQ(techniqueOf(system, "T")->getAliveParticleCount(), 500u);
        if (std::string(kind).empty()) {
            EXPECT_TRUE(handler->frames.empty()) << "500 of 560";
        } else {
            // Full at the end of the first frame: every particle of the next frames is observed.
            ASSERT_FALSE(handler->frames.empty());
            // The quota is compared after a frame's particles have been handled, so the full pool
            // of frame 1 is first acted on in frame 2.
            EXPECT_EQ(handler->frames.front(), 2);
            // 500 particles in each of frames 2 and 3.
            EXPECT_EQ(handler->frames.size(), 1000u);
        }
    }
}

// 500 visual, 10 technique and 50 emitter particles fill every pool: 560 in all.
TEST_F(NBObserversTest, OnQuotaWithoutAKindFiresOnceAllPoolsTogetherHold560) {
    // Each rate asks for more in one frame of 0.1 s than its pool can hold: 1000 visual particles
    // against 500, 100 emitter particles against 50 and 100 technique particles against 10. The
    // second observer looks at the emitter pool alone.
    NBParticleSystem3D* system = loadText(R"(system S
{
 technique T
 {
  visual_particle_quota 500
  emitter Point Visual
  {
   emission_rate 10000
   time_to_live 100
  }
  emitter Point Sower
  {
   emission_rate 1000
   time_to_live 100
   emits emitter_particle Sprout
  }
  emitter Point Sprout
  {
   emission_rate 0
  }
  emitter Point Launcher
  {
   emission_rate 1000
   time_to_live 100
   emits technique_particle Sparks
  }
  observer OnQuota All
  {
  }
  observer OnQuota Emitters
  {
   observe_particle_type emitter_particle
  }
 }
 technique Sparks
 {
  emitter Point Spark
  {
   emission_rate 0
  }
 }
}
)");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* technique = techniqueOf(system, "T");
    ASSERT_NE(technique, nullptr);
    ASSERT_EQ(technique->getObservers().size(), 2u);
    system->startParticleSystem();
    step(0.1f, 2);
    EXPECT_EQ(technique->getAliveParticleCount(), 560u);
    // Both observers must be full: the first with 560 of 560 over the three pools, the second with
    // 50 of 50 emitter particles.
    for (NBObserver* observer : technique->getObservers()) {
        auto* quota = dynamic_cast<NBOnQuotaObserver*>(observer);
        ASSERT_NE(quota, nullptr);
        EXPECT_TRUE(quota->isQuotaReached()) << quota->getName();
    }
    // One fewer technique particle's room: no longer full.
    technique->setEmittedTechniqueQuota(11);
    // Called directly and not through a step, because another frame could fill the new place. The
    // first observer now compares 560 live particles with 500 + 50 + 11 = 561.
    technique->getObservers().front()->postUpdateObserver(0.1f);
    EXPECT_FALSE(dynamic_cast<NBOnQuotaObserver*>(technique->getObservers().front())->isQuotaReached());
}

TEST_F(NBObserversTest, OnQuotaSumsQuotasThatWouldWrapWithoutWrapping) {
    NBParticleSystem3D* technique = makeTechnique("T");
    NBOnQuotaObserver* observer = NBOnQuotaObserver::create();
    technique->addObserver(observer);
    // The three quotas add up to exactly 2^32: in 32 bits the sum would be 0, full with no particle.
    technique->setEmittedTechniqueQuota(0xFFFFFFFFu - technique->getParticleQuota() + 1u);
    // The emitter quota is part of the sum as well, so it must be 0 for the total to be exact.
    technique->setEmittedEmitterQuota(0);
    observer->postUpdateObserver(0.1f);
    EXPECT_FALSE(observer->isQuotaReached());
    // Now the three quotas are 0. With no live particles the comparison is 0 against 0, which
    // counts as reached.
    technique->setEmittedTechniqueQuota(0);
    technique->setParticleQuota(0);
    observer->postUpdateObserver(0.1f);
    EXPECT_TRUE(observer->isQuotaReached()) << "no room at all is full";
}

TEST_F(NBObserversTest, EventFlagObserversTestTheirBits) {
    NBParticleSystem3D* system = loadObserver("", R"(
  observer OnEventFlag Flag
  {
   event_flag 5
  }
  observer OnEmission Emitted
  {
  }
  observer OnExpire Expired
  {
  }
  observer OnCollision Collided
  {
  })");
    ASSERT_NE(system, nullptr);
    // Kept in script order, and the checks below index by it: 0 is the flag observer, 1 emission,
    // 2 expiry and 3 collision.
    const auto& observers = techniqueOf(system, "T")->getObservers();
    ASSERT_EQ(observers.size(), 4u);
    struct Case {
        uint32_t flags;
        bool flag;
        bool emitted;
        bool expired;
        bool collided;
    };
    // The mask 5 is made of bits 1 and 4, and one of them is enough: flags 1 and flags 4 both fire
    // it, while 2 shares no bit with it. The other three each test a single bit: emission 2,
    // expiry 1 and collision 4.
    const Case cases[] = {
        {0, false, false, false, false}, {1, true, false, true, false}, {2, false, true, false, false},
        {4, true, false, false, true},   {7, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        NBParticle3D particle;
        particle.eventFlags = c.flags;
        EXPECT_EQ(observers[0]->observe(&particle, 0.1f), c.flag);
        EXPECT_EQ(observers[1]->observe(&particle, 0.1f), c.emitted);
        EXPECT_EQ(observers[2]->observe(&particle, 0.1f), c.expired);
        EXPECT_EQ(observers[3]->observe(&particle, 0.1f), c.collided);
    }
    for (NBObserver* observer : observers) {
        // Without a particle there are no flags to test, so the answer is false and not a crash.
        EXPECT_FALSE(observer->observe(nullptr, 0.1f));
    }
}

TEST_F(NBObserversTest, OnPositionTestsTheSetAxesScaledByTheObserversScale) {
    NBParticleSystem3D* system = loadObserver("", R"(
  observer OnPosition Low
  {
   position_y less_than 1
   position_x greater_than 3
   position_z equals
   position_z greater_than none
  }
  observer OnPosition None
  {
  })");
    ASSERT_NE(system, nullptr);
    const auto& observers = techniqueOf(system, "T")->getObservers();
    ASSERT_EQ(observers.size(), 2u);
    auto* low = dynamic_cast<NBOnPositionObserver*>(observers[0]);
    ASSERT_NE(low, nullptr);
    // The mode word is stored before the number is read. The first position_z line has no number
    // and the second has a word in its place, so the axis stays unset while the mode ends as
    // greater_than.
    EXPECT_FALSE(low->isAxisThresholdSet(2)) << "a property without its number sets no axis";
    EXPECT_EQ(low->getAxisCompare(2), NBComparison::GreaterThan) << "but its mode word applies";
    EXPECT_EQ(low->getAxisCompare(1), NBComparison::LessThan);
    // Each threshold is multiplied by the scale of its own axis: x becomes 3 x 2 = 6 and y becomes
    // 1 x 3 = 3.
    low->notifyRescaled(Vec3(2, 3, 1));
    struct Case {
        Vec3 position;
        bool fires;
    };
    // One matching axis is enough. The third case fails on y, as 5 is not below 3, but fires on x.
    // Both comparisons are strict, so exactly 3 on y and exactly 6 on x do not fire. The z of -9
    // has no effect, because that axis has no threshold.
    const Case cases[] = {
        {Vec3(0, 2.9f, 0), true},  // y below 1 x 3
        {Vec3(0, 3.0f, 0), false}, // y at the bound, x below 3 x 2
        {Vec3(6.5f, 5, 0), true},  // x above 3 x 2
        {Vec3(6.0f, 5, -9), false},
    };
    for (const Case& c : cases) {
        NBParticle3D particle;
        particle.position = c.position;
        EXPECT_EQ(low->observe(&particle, 0.1f), c.fires) << c.position.x << " " << c.position.y;
        // With no axis set there is nothing to match, so the second observer stays silent at each
        // of these positions.
        EXPECT_FALSE(observers[1]->observe(&particle, 0.1f)) << "no axis set";
    }
}

TEST_F(NBObserversTest, OnVelocityComparesTheSpeedWithTheScaledThreshold) {
    NBParticleSystem3D* system =
        loadObserver("", "observer OnVelocity Fast\n{\n velocity_threshold greater_than 2\n}");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* technique = techniqueOf(system, "T");
    NBObserver* observer = technique->getObservers().front();
    NBParticle3D particle;
    // With both start values at 1, the length of the direction, 3, is the speed that gets
    // compared.
    particle.initialVelocity = 1.0f;
    particle.initialScaledDirectionLength = 1.0f;
    particle.direction = Vec3(0, 3, 0);
    EXPECT_TRUE(observer->observe(&particle, 0.1f));
    // The technique's velocity scale multiplies the threshold and not the particle's speed: 3 is
    // above 2 but not above 2 x 2 = 4.
    technique->setScaleVelocity(2.0f);
    EXPECT_FALSE(observer->observe(&particle, 0.1f)) << "3 against 2 x 2";
}

TEST_F(NBObserversTest, ACopiedTechniqueCarriesItsObserversWithTheirHandlersAndSettings) {
    NBParticleSystem3D* system = loadObserver("", R"(
  observer OnCount Counter
  {
   count_threshold equals 4
   handler DoScale Shrink
   {
    scale_fraction 0.5
   }
  })");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* copy = NBParticleSystem3D::create();
    // Copies into a new, empty system, so the observer found there can only come from the copy.
    techniqueOf(system, "T")->copyAttributesTo(copy);
    ASSERT_EQ(copy->getObservers().size(), 1u);
    auto* observer = dynamic_cast<NBOnCountObserver*>(copy->getObservers().front());
    ASSERT_NE(observer, nullptr);
    EXPECT_EQ(observer->getCompare(), NBComparison::Equals);
    EXPECT_EQ(observer->getCountThreshold(), 4u);
    ASSERT_EQ(observer->getEventHandlers().size(), 1u);
    EXPECT_EQ(observer->getEventHandlers().front()->getName(), "Shrink");
    // The parent must be the copied observer; a handler still tied to the source would refer to
    // the wrong technique.
    EXPECT_EQ(observer->getEventHandlers().front()->getParentObserver(), observer);
}

TEST_F(NBObserversTest, AScriptWithEveryObserverAndHandlerRunsAndActs) {
    NBParticleSystem3D* system = load("fx/scripts/observers.nimbus");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* fountain = techniqueOf(system, "Fountain");
    ASSERT_NE(fountain, nullptr);
    const auto& observers = fountain->getObservers();
    // An ASSERT, because the loop below uses the same index for types, which has 11 entries.
    ASSERT_EQ(observers.size(), 11u);
    const char* types[] = {"OnClear",    "OnCollision", "OnCount",  "OnEmission", "OnEventFlag", "OnExpire",
                           "OnPosition", "OnQuota",     "OnRandom", "OnTime",     "OnVelocity"};
    // The script lists its observers in the order of types, each with one handler, so one index
    // serves both.
    for (size_t i = 0; i < observers.size(); ++i) {
        EXPECT_EQ(observers[i]->getObserverType(), types[i]);
        EXPECT_EQ(observers[i]->getEventHandlers().size(), 1u) << types[i];
    }
    // The emitter sits in another technique of the same system, so switching it off shows that a
    // handler can act outside its own technique.
    NBEmitter* drip = techniqueOf(system, "Garden")->getEmitter("Drip");
    system->startParticleSystem();
    step(0.1f, 8);
    // The tenth emitted particle switched the sibling's emitter off; the first was twinned once.
    EXPECT_FALSE(drip->isEnabled());
    EXPECT_TRUE(fountain->getObserver("Born")->hasEventHandlersExecuted());
    // The upper bound keeps an emission event from multiplying particles without end.
    EXPECT_LE(fountain->getAliveParticleCount(), 40u);
    // Particles above y 0.5 are held there.
    int high = 0;
    for (Particle3D* record : fountain->getParticlePool().getActiveDataList()) {
        // The pool lists its records by their base class, while position tests on frozen need the
        // derived particle.
        auto* particle = static_cast<NBParticle3D*>(record);
        if (particle->position.y > 0.5f) {
            EXPECT_TRUE(particle->frozen);
            ++high;
        }
    }
    // Without this the loop would also pass if no particle had risen above 0.5, and the freezing
    // would go untested.
    EXPECT_GT(high, 0);
}

} // namespace
} // namespace tessel::test
