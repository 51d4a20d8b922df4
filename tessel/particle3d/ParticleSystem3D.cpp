/*
 * Runs the particles of one node: update walks the pool and hands each particle to the emitter and
 * the affectors, while draw hands the whole system to the render. The parts are reference-counted
 * and carry a plain pointer back to the system, so that pointer is cleared before a part is let
 * go. Starting and stopping change both the state and the scheduling, whereas pausing and resuming
 * change only the state that update tests.
 */
#include "particle3d/ParticleSystem3D.h"

#include <algorithm>
#include <new>

#include "base/Macros.h"
#include "particle3d/Particle3D.h"
#include "particle3d/Particle3DAffector.h"
#include "particle3d/Particle3DEmitter.h"
#include "particle3d/Particle3DRender.h"

namespace tessel {

namespace {

/// Lets go of what `slot` holds (it may live on elsewhere: it must not keep pointing at `system`) and
/// retains `next` in its place, pointed at `system`. The emitter and the render are adopted alike.
template <class Part> void adoptInto(Part** slot, Part* next, ParticleSystem3D* system) {
    if (next == *slot) {
        return;
    }
    // Retained before the old part is released, because that release may destroy the old part and
    // with it the last other reference to the new one.
    TS_SAFE_RETAIN(next);
    if (Part* old = *slot) {
        // A part that another system has adopted in the meantime points there, and that link must
        // survive.
        if (old->getParticleSystem() == system) {
            old->setParticleSystem(nullptr);
        }
        old->release();
    }
    *slot = next;
    if (next) {
        next->setParticleSystem(system);
    }
}

} // namespace

ParticleSystem3D::ParticleSystem3D() = default;

ParticleSystem3D* ParticleSystem3D::create() {
    auto* system = new (std::nothrow) ParticleSystem3D();
    if (system && system->init()) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystem3D::~ParticleSystem3D() {
    // Parts may outlive the system through references held elsewhere, so each is detached here
    // rather than left pointing at a deleted system.
    removeAllAffectors();
    setEmitter(nullptr);
    setRender(nullptr);
}

void ParticleSystem3D::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (getAliveParticleCount() > 0 && _render) {
        _render->render(renderer, transform, this);
    }
}

void ParticleSystem3D::update(float deltaSeconds) {
    if (_state != State::Running) {
        return;
    }
    // The walk uses the pool's only cursor, so a callback must not start a walk of its own. It may
    // call releaseCurrent for its particle: the record is moved, not deleted, so the pointer stays
    // usable for the remaining affectors.
    for (Particle3D* particle = _particlePool.getFirst(); particle != nullptr;
         particle = _particlePool.getNext()) {
        if (_emitter) {
            _emitter->updateEmitter(particle, deltaSeconds);
        }
        // By index: an affector may be added while the walk runs.
        for (size_t i = 0; i < _affectors.size(); ++i) {
            _affectors[i]->updateAffector(particle, deltaSeconds);
        }
    }
}

void ParticleSystem3D::setBlendFunc(const BlendFunc& blendFunc) {
    _blendFunc = blendFunc;
}

const BlendFunc& ParticleSystem3D::getBlendFunc() const {
    return _blendFunc;
}

void ParticleSystem3D::startParticleSystem() {
    if (_state == State::Running) {
        return;
    }
    if (_render) {
        _render->notifyStart();
    }
    scheduleUpdate();
    _state = State::Running;
}

void ParticleSystem3D::stopParticleSystem() {
    if (_state == State::Stopped) {
        return;
    }
    if (_render) {
        _render->notifyStop();
    }
    unscheduleUpdate();
    _state = State::Stopped;
}

void ParticleSystem3D::pauseParticleSystem() {
    // The render is not told, unlike when stopping, so its visibility stays as it was while update
    // returns early.
    if (_state == State::Running) {
        _state = State::Paused;
    }
}

void ParticleSystem3D::resumeParticleSystem() {
    if (_state == State::Paused) {
        _state = State::Running;
    }
}

unsigned int ParticleSystem3D::getAliveParticleCount() const {
    // draw asks this virtual method rather than the pool, so a subclass that fills the pool must
    // override it to be drawn.
    return 0;
}

void ParticleSystem3D::setEmitter(Particle3DEmitter* emitter) {
    adoptInto(&_emitter, emitter, this);
}

void ParticleSystem3D::setRender(Particle3DRender* render) {
    adoptInto(&_render, render, this);
}

void ParticleSystem3D::addAffector(Particle3DAffector* affector) {
    // Refusing duplicates keeps one retain per list entry, which removeAllAffectors matches with
    // one release, and one updateAffector call per particle.
    if (affector == nullptr ||
        std::find(_affectors.begin(), _affectors.end(), affector) != _affectors.end()) {
        return;
    }
    affector->setParticleSystem(this);
    affector->retain();
    _affectors.push_back(affector);
}

void ParticleSystem3D::removeAllAffectors() {
    // Emptied first: an affector's destructor must find no list to walk.
    std::vector<Particle3DAffector*> affectors;
    affectors.swap(_affectors);
    for (Particle3DAffector* affector : affectors) {
        if (affector->getParticleSystem() == this) {
            affector->setParticleSystem(nullptr);
        }
        affector->release();
    }
}

} // namespace tessel
