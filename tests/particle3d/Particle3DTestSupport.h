// Shared pieces of the basic particle tests: components that record what the system asks of them, and a
// system with a pool of its own particles.
#pragma once

#include <new>
#include <string>
#include <vector>

#include "base/TextJoin.h"
#include "particle3d/Particle3D.h"
#include "particle3d/Particle3DAffector.h"
#include "particle3d/Particle3DEmitter.h"
#include "particle3d/Particle3DRender.h"
#include "particle3d/ParticleSystem3D.h"

namespace tessel::test {

/// Appends "<name> <particle index>" for each particle it is told about.
class RecordingEmitter : public Particle3DEmitter {
public:
    static RecordingEmitter* create(std::vector<std::string>* log) {
        auto* emitter = new (std::nothrow) RecordingEmitter(log);
        emitter->autorelease();
        return emitter;
    }
    void updateEmitter(Particle3D* particle, float) override {
        _log->push_back(tessel::joinText("emitter ", int(particle->position.x)));
    }

private:
    explicit RecordingEmitter(std::vector<std::string>* log) : _log(log) {}
    std::vector<std::string>* _log;
};

class RecordingAffector : public Particle3DAffector {
public:
    static RecordingAffector* create(const std::string& name, std::vector<std::string>* log) {
        auto* affector = new (std::nothrow) RecordingAffector(name, log);
        affector->autorelease();
        return affector;
    }
    void updateAffector(Particle3D* particle, float) override {
        _log->push_back(_name + " " + std::to_string(int(particle->position.x)));
    }

private:
    RecordingAffector(std::string name, std::vector<std::string>* log) : _name(std::move(name)), _log(log) {}
    std::string _name;
    std::vector<std::string>* _log;
};

/// Counts its renders; draws nothing.
class CountingRender : public Particle3DRender {
public:
    static CountingRender* create() {
        auto* render = new (std::nothrow) CountingRender();
        render->autorelease();
        return render;
    }
    void render(Renderer*, const Mat4&, ParticleSystem3D* system) override {
        ++renderCount;
        lastSystem = system;
    }
    void notifyStart() override {
        ++startCount;
        Particle3DRender::notifyStart();
    }
    void notifyStop() override {
        ++stopCount;
        Particle3DRender::notifyStop();
    }
    int renderCount = 0;
    int startCount = 0;
    int stopCount = 0;
    ParticleSystem3D* lastSystem = nullptr;
};

/// A system with `count` active particles whose x positions are their indices; it counts its updates
/// and reports its active particles as alive.
class PooledSystem : public ParticleSystem3D {
public:
    static PooledSystem* create(int count) {
        auto* system = new (std::nothrow) PooledSystem();
        system->init();
        for (int i = 0; i < count; ++i) {
            auto* particle = new Particle3D();
            particle->position.x = float(i);
            system->_particlePool.addFree(particle);
            system->_particlePool.acquire();
        }
        system->autorelease();
        return system;
    }
    ~PooledSystem() override { _particlePool.removeAll(); }
    void update(float deltaSeconds) override {
        ++updateCount;
        ParticleSystem3D::update(deltaSeconds);
    }
    unsigned int getAliveParticleCount() const override {
        return static_cast<unsigned int>(_particlePool.getActiveDataCount());
    }
    int updateCount = 0;
};

} // namespace tessel::test
