// Components of the Nimbus tests' own: a point emitter, and an affector, observer, event handler,
// behaviour, render and listener that record what the technique asks of them into one shared log. The
// fixture registers their type words with the managers (so technique copies can make them), seeds both
// random sources and steps nodes on a scheduler of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "base/Director.h"
#include "base/RandomHelper.h"
#include "base/Scheduler.h"
#include "base/TextJoin.h"
#include "nimbus/core/NBAffector.h"
#include "nimbus/core/NBAffectorManager.h"
#include "nimbus/core/NBBehaviour.h"
#include "nimbus/core/NBEmitter.h"
#include "nimbus/core/NBEmitterManager.h"
#include "nimbus/core/NBEventHandler.h"
#include "nimbus/core/NBEventHandlerManager.h"
#include "nimbus/core/NBListener.h"
#include "nimbus/core/NBObserver.h"
#include "nimbus/core/NBObserverManager.h"
#include "nimbus/core/NBParticle3D.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/core/NBRender.h"
#include "support/TesselTest.h"

namespace tessel::test {

using EventLog = std::vector<std::string>;

/// Appends to the log when there is one.
inline void note(EventLog* log, const std::string& line) {
    if (log) {
        log->push_back(line);
    }
}

/// Emits from its derived position along its direction, as the base does; records its hooks.
class TestPointEmitter : public NBEmitter {
public:
    static constexpr const char* kType = "TestPoint";
    static TestPointEmitter* create() {
        auto* emitter = new (std::nothrow) TestPointEmitter();
        emitter->autorelease();
        return emitter;
    }
    /// A named emitter at `rate` particles per second.
    static TestPointEmitter* create(const std::string& name, EventLog* log = nullptr);
    NBEmitter* clone() override {
        TestPointEmitter* copy = create();
        copyAttributesTo(copy);
        return copy;
    }
    void copyAttributesTo(NBEmitter* emitter) override {
        NBEmitter::copyAttributesTo(emitter);
        static_cast<TestPointEmitter*>(emitter)->log = log;
    }
    void notifyStart() override {
        record("start");
        NBEmitter::notifyStart();
    }
    void notifyStop() override { record("stop"); }
    void notifyPause() override { record("pause"); }
    void notifyResume() override { record("resume"); }
    void prepare() override {
        record("prepare");
        NBEmitter::prepare();
    }
    void unPrepare() override {
        record("unprepare");
        NBEmitter::unPrepare();
    }
    void updateEmitter(Particle3D*, float) override {
        ++updateCount;
        note(particleLog, "emitter update");
    }

    EventLog* log = nullptr;
    /// Calls about particles, when set.
    EventLog* particleLog = nullptr;
    int updateCount = 0;

private:
    void record(const char* what) {
        if (log) {
            log->push_back(tessel::joinText("emitter ", getName(), " ", what));
        }
    }
};

inline TestPointEmitter* TestPointEmitter::create(const std::string& name, EventLog* log) {
    TestPointEmitter* emitter = create();
    emitter->setName(name);
    emitter->setEmitterType(kType);
    emitter->log = log;
    return emitter;
}

/// Records its hooks and every particle it is given.
class RecordingAffector : public NBAffector {
public:
    static constexpr const char* kType = "TestRecording";
    static RecordingAffector* create() {
        auto* affector = new (std::nothrow) RecordingAffector();
        affector->autorelease();
        return affector;
    }
    static RecordingAffector* create(const std::string& name, EventLog* log) {
        RecordingAffector* affector = create();
        affector->setName(name);
        affector->setAffectorType(kType);
        affector->log = log;
        return affector;
    }
    void copyAttributesTo(NBAffector* affector) override {
        NBAffector::copyAttributesTo(affector);
        static_cast<RecordingAffector*>(affector)->log = log;
    }
    void notifyStart() override { record("start"); }
    void notifyStop() override { record("stop"); }
    void notifyPause() override { record("pause"); }
    void notifyResume() override { record("resume"); }
    void prepare() override { record("prepare"); }
    void unPrepare() override { record("unprepare"); }
    void updateParticle(NBParticle3D* particle, float) override {
        ++updateCount;
        lastParticle = particle;
        note(particleLog, "affector update");
    }
    void firstParticleUpdate(NBParticle3D*, float) override {
        ++firstCount;
        note(particleLog, "affector first");
    }
    void initParticleForEmission(NBParticle3D*) override {
        ++emissionCount;
        note(particleLog, "affector emission");
    }

    EventLog* log = nullptr;
    /// Calls about particles, when set.
    EventLog* particleLog = nullptr;
    int updateCount = 0;
    int firstCount = 0;
    int emissionCount = 0;
    NBParticle3D* lastParticle = nullptr;

private:
    void record(const char* what) {
        if (log) {
            log->push_back(tessel::joinText("affector ", getName(), " ", what));
        }
    }
};

/// Observes whatever `result` says, counting its calls and the kinds and flags it was shown.
class RecordingObserver : public NBObserver {
public:
    static constexpr const char* kType = "TestRecording";
    static RecordingObserver* create() {
        auto* observer = new (std::nothrow) RecordingObserver();
        observer->autorelease();
        return observer;
    }
    static RecordingObserver* create(const std::string& name, EventLog* log) {
        RecordingObserver* observer = create();
        observer->setName(name);
        observer->setObserverType(kType);
        observer->log = log;
        return observer;
    }
    void copyAttributesTo(NBObserver* observer) override {
        NBObserver::copyAttributesTo(observer);
        static_cast<RecordingObserver*>(observer)->log = log;
        static_cast<RecordingObserver*>(observer)->result = result;
    }
    void notifyStart() override {
        if (log) {
            log->push_back(tessel::joinText("observer ", getName(), " start"));
        }
        NBObserver::notifyStart();
    }
    void notifyStop() override {
        if (log) {
            log->push_back(tessel::joinText("observer ", getName(), " stop"));
        }
    }
    bool observe(NBParticle3D* particle, float) override {
        ++observeCount;
        seenFlags.push_back(particle->eventFlags);
        seenTypes.push_back(particle->particleType);
        note(particleLog, "observer observe");
        return result;
    }

    EventLog* log = nullptr;
    /// Calls about particles, when set.
    EventLog* particleLog = nullptr;
    bool result = false;
    int observeCount = 0;
    std::vector<uint32_t> seenFlags;
    std::vector<NBParticle3D::ParticleType> seenTypes;
};

class RecordingHandler : public NBEventHandler {
public:
    static constexpr const char* kType = "TestRecording";
    static RecordingHandler* create() {
        auto* handler = new (std::nothrow) RecordingHandler();
        handler->autorelease();
        return handler;
    }
    void handle(NBParticleSystem3D* technique, NBParticle3D*, float) override {
        ++handleCount;
        lastTechnique = technique;
        if (onHandle) {
            onHandle();
        }
    }
    int handleCount = 0;
    std::function<void()> onHandle;
    NBParticleSystem3D* lastTechnique = nullptr;
};

class RecordingBehaviour : public NBBehaviour {
public:
    static RecordingBehaviour* create() {
        auto* behaviour = new (std::nothrow) RecordingBehaviour();
        behaviour->autorelease();
        return behaviour;
    }
    NBBehaviour* clone() override {
        RecordingBehaviour* copy = create();
        copyAttributesTo(copy);
        copy->counts = counts;
        return copy;
    }
    void updateBehaviour(NBParticle3D*, float) override {
        ++counts->updates;
        note(counts->log, "behaviour update");
    }
    void initParticleForEmission(NBParticle3D*) override {
        ++counts->emissions;
        note(counts->log, "behaviour emission");
    }
    void initParticleForExpiration(NBParticle3D*, float) override {
        ++counts->expirations;
        note(counts->log, "behaviour expiration");
    }

    /// Shared by a template and all its clones.
    struct Counts {
        int updates = 0;
        int emissions = 0;
        int expirations = 0;
        EventLog* log = nullptr;
    };
    Counts* counts = nullptr;
};

/// Counts its draws and hooks; records start and stop into the log.
class RecordingRender : public NBRender {
public:
    static RecordingRender* create(EventLog* log = nullptr, bool ignoreParentRotation = false) {
        auto* render = new (std::nothrow) RecordingRender(ignoreParentRotation);
        render->autorelease();
        render->log = log;
        return render;
    }
    void render(Renderer*, const Mat4&, ParticleSystem3D* system) override {
        ++renderCount;
        lastSystem = system;
    }
    NBRender* clone() override {
        RecordingRender* copy = create(log, _ignoreParentRotation);
        copyAttributesTo(copy);
        return copy;
    }
    void notifyStart() override {
        if (log) {
            log->push_back("render start");
        }
        NBRender::notifyStart();
    }
    void notifyStop() override {
        if (log) {
            log->push_back("render stop");
        }
        NBRender::notifyStop();
    }
    void prepare() override { ++prepareCount; }
    void unPrepare() override { ++unPrepareCount; }
    void updateRender(NBParticle3D*, float, bool firstParticle) override {
        note(particleLog, "render update");
        ++updateCount;
        firstCount += firstParticle ? 1 : 0;
    }

    EventLog* log = nullptr;
    /// Calls about particles, when set.
    EventLog* particleLog = nullptr;
    int renderCount = 0;
    int prepareCount = 0;
    int unPrepareCount = 0;
    int updateCount = 0;
    int firstCount = 0;
    ParticleSystem3D* lastSystem = nullptr;

private:
    explicit RecordingRender(bool ignoreParentRotation) : NBRender(ignoreParentRotation) {}
};

class RecordingListener : public NBListener {
public:
    void particleEmitted(NBParticleSystem3D*, NBParticle3D* particle) override {
        ++emitted;
        note(log, "listener emitted");
        if (onEmitted) {
            onEmitted(particle);
        }
    }
    void particleExpired(NBParticleSystem3D*, NBParticle3D*) override {
        ++expired;
        note(log, "listener expired");
    }
    EventLog* log = nullptr;
    int emitted = 0;
    int expired = 0;
    std::function<void(NBParticle3D*)> onEmitted;
};

/// The director (nodes need it) is made before the leak count starts; techniques run on a scheduler
/// of the test's own, stepped by hand with a fixed delta.
class NimbusTest : public TesselTest {
protected:
    void SetUp() override {
        Director::getInstance();
        registerTestTypes();
        std::srand(7);
        RandomHelper::getEngine().seed(7);
        TesselTest::SetUp();
        scheduler = new Scheduler();
    }
    void TearDown() override {
        for (NBParticleSystem3D* system : _running) {
            system->onExit();
            system->cleanup();
            system->release();
        }
        scheduler->release();
        TesselTest::TearDown();
    }
    static void registerTestTypes() {
        NBEmitterManager::Instance()->addEmitterType(
            TestPointEmitter::kType, []() -> NBEmitter* { return TestPointEmitter::create(); });
        NBAffectorManager::Instance()->addAffectorType(
            RecordingAffector::kType, []() -> NBAffector* { return RecordingAffector::create(); });
        NBObserverManager::Instance()->addObserverType(
            RecordingObserver::kType, []() -> NBObserver* { return RecordingObserver::create(); });
        NBEventHandlerManager::Instance()->addEventHandlerType(
            RecordingHandler::kType, []() -> NBEventHandler* { return RecordingHandler::create(); });
    }
    /// A technique on the test's scheduler, entered so that its scheduled update runs; released and
    /// taken off the scheduler at the end of the test.
    NBParticleSystem3D* makeTechnique(const std::string& name = "technique") {
        NBParticleSystem3D* technique = NBParticleSystem3D::create();
        technique->setName(name);
        enter(technique);
        return technique;
    }
    /// A technique added to `system` as a child, on the test's scheduler.
    NBParticleSystem3D* addChildTechnique(NBParticleSystem3D* system, const std::string& name) {
        NBParticleSystem3D* technique = NBParticleSystem3D::create();
        technique->setName(name);
        technique->setScheduler(scheduler);
        system->addChild(technique);
        return technique;
    }
    void enter(NBParticleSystem3D* system) {
        system->retain();
        system->setScheduler(scheduler);
        system->onEnter();
        _running.push_back(system);
    }
    /// A technique with one point emitter at `rate` particles per second of `life` seconds, speed `speed`
    /// straight up, no spread.
    NBParticleSystem3D* makeEmittingTechnique(float rate, float life, float speed,
                                              TestPointEmitter** outEmitter,
                                              const std::string& name = "technique");
    void step(float deltaSeconds, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            scheduler->update(deltaSeconds);
        }
    }
    Scheduler* scheduler = nullptr;

private:
    std::vector<NBParticleSystem3D*> _running;
};

/// A fixed dynamic value, owned by the caller.
NBDynamicAttribute* fixedValue(float value);

} // namespace tessel::test
