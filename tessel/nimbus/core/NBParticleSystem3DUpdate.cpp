// The per-frame loop of a technique: emission into the pools, the order in which emitters, affectors,
// observers, behaviours, the render and the listeners see each particle, motion and expiration, and the
// clones carried by technique and emitter particles.
#include <algorithm>

#include "base/Macros.h"
#include "base/SmallVector.h"
#include "math/Mat4.h"
#include "nimbus/core/NBAffector.h"
#include "nimbus/core/NBBehaviour.h"
#include "nimbus/core/NBEmitter.h"
#include "nimbus/core/NBListener.h"
#include "nimbus/core/NBObserver.h"
#include "nimbus/core/NBParticle3D.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/core/NBRefSnapshot.h"
#include "nimbus/core/NBRender.h"
#include "nimbus/core/NBVectorUtil.h"

namespace tessel {

namespace {

// Component-wise product, so a scale of (2, 1, 1) doubles motion along x alone.
Vec3 times(const Vec3& a, const Vec3& b) {
    return Vec3(a.x * b.x, a.y * b.y, a.z * b.z);
}

/// The affectors of a technique are Nimbus affectors: addAffector takes no other kind.
NBAffector* nimbus(Particle3DAffector* affector) {
    return static_cast<NBAffector*>(affector);
}

} // namespace

// Techniques carried by particles do not pass these checks: processPool calls their updator
// directly.
void NBParticleSystem3D::update(float deltaSeconds) {
    // A prototype of emitted techniques runs only through its clones.
    if (!_isEnabled || _markedForEmission || _state == State::Paused) {
        return;
    }
    // Stopping drains first: executeEmitParticles emits nothing in this state, while the live
    // particles keep running through updator. The forced stop comes on the first update that finds
    // none left, those of carried techniques included.
    if (_state == State::Stopped && getAliveParticleCount() == 0) {
        forceStopParticleSystem();
        return;
    }
    updator(deltaSeconds);
}

// Emission comes first, so the pre-update hooks, the walk and the post-update hooks find this
// frame's new particles already in the pools. The last position and orientation are stored at the
// end, because calculateRotationOffset compares against the previous frame's orientation at the
// start. This bookkeeping runs without emitters too, so the next offset spans one frame and not
// several.
void NBParticleSystem3D::updator(float deltaSeconds) {
    // Also without emitters: the rotation is part of the frame a child technique may follow.
    calculateRotationOffset();
    prepared();
    if (!_emitters.empty()) {
        emitParticles(deltaSeconds);
        preUpdator(deltaSeconds);
        processParticles(deltaSeconds);
        postUpdator(deltaSeconds);
    }
    const Vec3 derivedPosition = getDerivedPosition();
    _lastPositionDiff = derivedPosition - _lastPosition;
    _lastPosition = derivedPosition;
    _lastOrientation = getDerivedOrientation();
    _timeElapsedSinceStart += deltaSeconds;
}

void NBParticleSystem3D::calculateRotationOffset() {
    _rotationCentre = _markedForEmission && _parentParticleSystem
                          ? _parentParticleSystem->getDerivedPosition()
                          : getDerivedPosition();
    // The turn since the previous updator call: going from 30 to 40 degrees about one axis gives
    // an offset of 10 degrees. Child techniques apply it in followParentRotation.
    _rotationOffset = getDerivedOrientation() * _lastOrientation.getInversed();
}

void NBParticleSystem3D::emitParticles(float deltaSeconds) {
    for (NBEmitter* emitter : NBRefSnapshot<NBEmitter>(_emitters)) {
        // An emitter marked for emission is not asked here; processPool makes the request for the
        // emitters that particles carry.
        if (!emitter->isMarkedForEmission()) {
            executeEmitParticles(emitter, emitter->calculateRequestedParticles(deltaSeconds), deltaSeconds);
        }
    }
}

// Takes up to `count` records from the pool that matches what the emitter emits, and starts each
// in a fixed order: behaviours, emitter, turn into the technique's orientation, enabled affectors,
// listeners, starting offset. Each step can build on what the earlier ones set. A zero count must
// leave before the division that computes the step.
void NBParticleSystem3D::executeEmitParticles(NBEmitter* emitter, unsigned int count, float deltaSeconds) {
    if (_state == State::Stopped || emitter == nullptr || count == 0) {
        return;
    }
    ParticlePool* pool = nullptr;
    switch (emitter->getEmitsType()) {
    case NBParticle3D::ParticleType::Visual:
        pool = &_particlePool;
        break;
    case NBParticle3D::ParticleType::Technique:
        pool = &_emittedTechniquePools[emitter->getEmitsName()];
        break;
    case NBParticle3D::ParticleType::Emitter:
        pool = &_emittedEmitterPools[emitter->getEmitsName()];
        break;
    }
    if (pool == nullptr) {
        return;
    }
    const Vec3 scale = getDerivedScale();
    Mat4 rotation;
    Mat4::createRotation(getDerivedOrientation(), &rotation);
    const NBRefSnapshot<Particle3DAffector> affectors(_affectors);
    // The particles of a frame start spread along their directions, as if emitted at even intervals.
    const float step = deltaSeconds / static_cast<float>(count);
    // Four particles in a frame of 0.02 s get the time points 0, 0.005, 0.01 and 0.015.
    // forceEmission passes a frame of zero, so its particles all start without an offset.
    float timePoint = 0.0f;
    for (unsigned int i = 0; i < count; ++i) {
        auto* particle = static_cast<NBParticle3D*>(pool->acquire());
        if (particle == nullptr) {
            break; // Exhausted: the rest of the request is dropped, not queued.
        }
        particle->timeFraction = 0.0f;
        // Assigned, not or-ed: a reused record can still hold the expired bit of its last life,
        // which processPool leaves set.
        particle->eventFlags = NBParticle3D::kEventEmitted;
        ++particle->emissionCount;
        // A record frozen in an earlier life would otherwise be skipped by processMotion.
        particle->frozen = false;
        for (NBBehaviour* behaviour : particle->behaviours) {
            behaviour->initParticleForEmission(particle);
        }
        emitter->initParticleForEmission(particle);
        // Turned after the emitter's initialisation and before the affectors', so affectors
        // receive directions that already include the technique's derived orientation.
        rotation.transformVector(particle->direction, &particle->direction);
        rotation.transformVector(particle->initialDirection, &particle->initialDirection);
        for (Particle3DAffector* affector : affectors) {
            if (affector->isEnabled()) {
                nimbus(affector)->initParticleForEmission(particle);
            }
        }
        callListeners(ListenerCall::Emitted, particle);
        // Added after the listeners' call: they see the position without this offset, and a
        // direction they change also steers it.
        particle->position += times(particle->direction, scale) * (timePoint * _scaleVelocity);
        timePoint += step;
    }
}

void NBParticleSystem3D::forceEmission(NBEmitter* emitter, unsigned int count) {
    if (_isEnabled) {
        executeEmitParticles(emitter, count, 0.0f);
    }
}

// Walks snapshots of the component lists, since a hook may change them, then reaches the carried
// emitters and, by recursion, the components of carried techniques. Carried emitters get the hook
// without the isEmitterDone test.
void NBParticleSystem3D::preUpdator(float deltaSeconds) {
    for (NBEmitter* emitter : NBRefSnapshot<NBEmitter>(_emitters)) {
        // A disabled emitter waiting out its repeat delay still hears of the frame.
        if (!emitter->isEmitterDone()) {
            emitter->preUpdateEmitter(deltaSeconds);
        }
    }
    for (Particle3DAffector* affector : NBRefSnapshot<Particle3DAffector>(_affectors)) {
        if (affector->isEnabled()) {
            nimbus(affector)->preUpdateAffector(deltaSeconds);
        }
    }
    for (NBObserver* observer : NBRefSnapshot<NBObserver>(_observers)) {
        if (observer->isEnabled()) {
            observer->preUpdateObserver(deltaSeconds);
        }
    }
    for (auto& [name, pool] : _emittedEmitterPools) {
        for (Particle3D* record : pool.getActiveDataList()) {
            emitterOf(record)->preUpdateEmitter(deltaSeconds);
        }
    }
    for (auto& [name, pool] : _emittedTechniquePools) {
        for (Particle3D* record : pool.getActiveDataList()) {
            techniqueOf(record)->preUpdator(deltaSeconds);
        }
    }
}

// Inline: it runs for every live particle of every frame, from processPool only.
inline void NBParticleSystem3D::processMotion(NBParticle3D* particle, const Vec3& scale, float deltaSeconds) {
    // A frozen particle is neither made local, turned with the parent nor moved.
    if (particle->frozen) {
        return;
    }
    // A particle emitted in this frame is neither made local nor moved until the next one.
    const bool emittedNow = (particle->eventFlags & NBParticle3D::kEventEmitted) != 0;
    if (!emittedNow) {
        const bool localToEmitter =
            particle->parentEmitter && particle->parentEmitter->makeParticleLocal(particle);
        // The emitter, this technique and the parent technique are tried in that order. The first
        // to return true ends the search, so at most one of them makes the particle local in a
        // frame.
        if (!localToEmitter && !makeParticleLocal(particle) && _parentParticleSystem) {
            _parentParticleSystem->makeParticleLocal(particle);
        }
    }
    // Unlike the local step and the move, this also applies in the frame of emission.
    if (_parentParticleSystem && _parentParticleSystem->isKeepLocal() && !_keepLocal) {
        followParentRotation(particle);
    }
    if (emittedNow) {
        return;
    }
    if (_maxVelocitySet) {
        limitSpeed(particle);
    }
    // With direction (10, 0, 0), scale (2, 1, 1), _scaleVelocity 1 and 0.02 s, the particle moves
    // 0.4 along x. The speed limit acts on the direction alone, before both scales.
    particle->position += times(particle->direction, scale) * (_scaleVelocity * deltaSeconds);
}

// What one frame's walk over the pools shares: the components it calls, retained for the walk (a handler
// run by an observer may drop components or the render), and the first-particle flags, which carry over
// from pool to pool.
struct NBParticleSystem3D::ParticleWalk {
    explicit ParticleWalk(NBParticleSystem3D* technique)
        : emitters(technique->_emitters), affectors(technique->_affectors), observers(technique->_observers),
          render(technique->getRender()) {
        TS_SAFE_RETAIN(render);
    }
    ~ParticleWalk() { TS_SAFE_RELEASE(render); }
    ParticleWalk(const ParticleWalk&) = delete;
    ParticleWalk& operator=(const ParticleWalk&) = delete;

    const NBRefSnapshot<NBEmitter> emitters;
    const NBRefSnapshot<Particle3DAffector> affectors;
    const NBRefSnapshot<NBObserver> observers;
    // Read once for the walk: a render set by a call during it is not used until the next walk.
    NBRender* const render;
    // The two flags part when the first particle visited expires: firstParticle is then false for
    // the next one, while firstActiveParticle stays true until a live particle has been through
    // the affectors and the render.
    bool firstActiveParticle = true;
    bool firstParticle = true;
};

void NBParticleSystem3D::processParticles(float deltaSeconds) {
    // One walk serves all the pools, so each first-particle flag marks one particle per frame and
    // not one per pool.
    ParticleWalk walk(this);
    forEachPool(
        [&](ParticlePool& pool, NBParticle3D::ParticleType) { processPool(&pool, deltaSeconds, &walk); });
}

// Steps through the pool with the pool's own cursor, so no call made from the loop may restart
// that cursor. A live particle passes through its own process, the emitters, the affectors, the
// render and its carried clone before it moves, so the render gets the position from before this
// frame's motion.
void NBParticleSystem3D::processPool(ParticlePool* pool, float deltaSeconds, ParticleWalk* walk) {
    const Vec3 scale = getDerivedScale();
    // In locals for the walk: the calls it makes could otherwise have written any of them.
    bool firstActiveParticle = walk->firstActiveParticle;
    bool firstParticle = walk->firstParticle;
    NBRender* const render = walk->render;
    for (Particle3D* record = pool->getFirst(); record != nullptr; record = pool->getNext()) {
        auto* particle = static_cast<NBParticle3D*>(record);
        // A particle needs enough life left for the whole frame. With 0.05 s to live and frames of
        // 0.02 s it lives through two frames, leaving 0.03 and then 0.01, and expires in the
        // third.
        if (particle->timeToLive >= deltaSeconds) {
            particle->process(deltaSeconds);
            for (NBEmitter* emitter : walk->emitters) {
                if (emitter->isEnabled() && !emitter->isMarkedForEmission()) {
                    emitter->updateEmitter(particle, deltaSeconds);
                }
            }
            for (Particle3DAffector* affector : walk->affectors) {
                if (affector->isEnabled()) {
                    nimbus(affector)->process(particle, deltaSeconds, firstActiveParticle);
                }
            }
            if (render) {
                render->updateRender(particle, deltaSeconds, firstActiveParticle);
            }
            // Tested again here because updator does not check it, and carried techniques enter
            // through updator.
            if (_isEnabled) {
                if (particle->particleType == NBParticle3D::ParticleType::Technique) {
                    NBParticleSystem3D* technique = techniqueOf(particle);
                    // The clone is placed before its updator runs, so that its frame, emission
                    // included, works from the particle's current position and orientation.
                    technique->setPosition3D(particle->position);
                    technique->setRotationQuat(particle->orientation);
                    technique->updator(deltaSeconds);
                } else if (particle->particleType == NBParticle3D::ParticleType::Emitter) {
                    NBEmitter* carried = emitterOf(particle);
                    carried->setPosition(particle->position);
                    // Called on this technique, so the particles of a carried emitter join this
                    // technique's pools. In the stopped state the request is still calculated, but
                    // nothing is emitted.
                    executeEmitParticles(carried, carried->calculateRequestedParticles(deltaSeconds),
                                         deltaSeconds);
                }
            }
            firstActiveParticle = false;
            // Stored before processMotion, so the step from lastPosition to position covers the
            // local shift, the parent's rotation and the move.
            particle->lastPosition = particle->position;
            processMotion(particle, scale, deltaSeconds);
        } else {
            // Set before the calls below, so behaviours, listeners and observers can all tell that
            // the particle is expiring.
            particle->eventFlags |= NBParticle3D::kEventExpired;
            initParticleForExpiration(particle, deltaSeconds);
            // The record is still read and written after its release, by the observers and the
            // lines that follow them, so the pool must keep it in memory.
            pool->releaseCurrent();
        }
        // Observers see expiring particles too, in the frame they expire.
        for (NBObserver* observer : walk->observers) {
            if (observer->isEnabled()) {
                observer->updateObserver(particle, deltaSeconds, firstParticle);
            }
        }
        // Drops the emitted bit once the observers have seen it, which lets processMotion move the
        // particle from the next frame on.
        particle->eventFlags &= NBParticle3D::kEventExpired;
        particle->timeToLive -= deltaSeconds;
        firstParticle = false;
    }
    walk->firstActiveParticle = firstActiveParticle;
    walk->firstParticle = firstParticle;
}

// The carried technique or emitter is unprepared first, so behaviours and listeners meet it in
// that state.
void NBParticleSystem3D::initParticleForExpiration(NBParticle3D* particle, float deltaSeconds) {
    if (particle->particleType == NBParticle3D::ParticleType::Technique) {
        techniqueOf(particle)->unPrepared();
    } else if (particle->particleType == NBParticle3D::ParticleType::Emitter) {
        emitterOf(particle)->unPrepare();
    }
    for (NBBehaviour* behaviour : particle->behaviours) {
        behaviour->initParticleForExpiration(particle, deltaSeconds);
    }
    callListeners(ListenerCall::Expired, particle);
}

// Turns the position about the parent's centre and leaves the direction as it is. With centre (1,
// 0, 0) and an offset of 90 degrees about z, a particle at (3, 0, 0) goes to (1, 2, 0). The caller
// must have checked that there is a parent; without a render nothing turns.
void NBParticleSystem3D::followParentRotation(NBParticle3D* particle) const {
    NBRender* render = getRender();
    const Quaternion& offset = _parentParticleSystem->getRotationOffset();
    if (render && !render->isIgnoreParentRotation() && !offset.isIdentity()) {
        const Vec3& centre = _parentParticleSystem->getRotationCentre();
        particle->position = centre + NBVectorUtil::rotate(offset, particle->position - centre);
    }
}

void NBParticleSystem3D::limitSpeed(NBParticle3D* particle) const {
    if (_maxVelocity < particle->calculateVelocity()) {
        // A zero direction has no speed to cut: it stays zero.
        const float length = particle->direction.length();
        if (length > 0.0f) {
            // Keeps the heading and cuts the length: direction (3, 4, 0) has length 5, so a limit
            // of 2 scales it by 0.4 to (1.2, 1.6, 0).
            particle->direction *= _maxVelocity / length;
        }
    }
}

// Mirrors preUpdator, except that emitters are tested with isEnabled: one that is disabled but not
// done gets the pre-update hook and not this one.
void NBParticleSystem3D::postUpdator(float deltaSeconds) {
    for (NBEmitter* emitter : NBRefSnapshot<NBEmitter>(_emitters)) {
        if (emitter->isEnabled()) {
            emitter->postUpdateEmitter(deltaSeconds);
        }
    }
    for (Particle3DAffector* affector : NBRefSnapshot<Particle3DAffector>(_affectors)) {
        if (affector->isEnabled()) {
            nimbus(affector)->postUpdateAffector(deltaSeconds);
        }
    }
    for (NBObserver* observer : NBRefSnapshot<NBObserver>(_observers)) {
        if (observer->isEnabled()) {
            observer->postUpdateObserver(deltaSeconds);
        }
    }
    for (auto& [name, pool] : _emittedEmitterPools) {
        for (Particle3D* record : pool.getActiveDataList()) {
            emitterOf(record)->postUpdateEmitter(deltaSeconds);
        }
    }
    for (auto& [name, pool] : _emittedTechniquePools) {
        for (Particle3D* record : pool.getActiveDataList()) {
            techniqueOf(record)->postUpdator(deltaSeconds);
        }
    }
}

// A technique particle counts as one, plus everything alive inside its clone. Three visual
// particles and two technique particles whose clones hold five each make 3 + 2 + 10 = 15.
unsigned int NBParticleSystem3D::getAliveParticleCount() const {
    size_t count = 0;
    forEachPool([&count](const ParticlePool& pool, NBParticle3D::ParticleType kind) {
        count += pool.getActiveDataCount();
        if (kind == NBParticle3D::ParticleType::Technique) {
            for (const Particle3D* record : pool.getActiveDataList()) {
                count += techniqueOf(record)->getAliveParticleCount();
            }
        }
    });
    return static_cast<unsigned int>(count);
}

// Walks the lists themselves and not snapshots, so a notifyRescaled override must not add or
// remove components. Of the carried emitters and techniques, those of active particles are told.
void NBParticleSystem3D::notifyRescaled(const Vec3& scale) {
    if (NBRender* render = getRender()) {
        render->notifyRescaled(scale);
    }
    for (NBEmitter* emitter : _emitters) {
        emitter->notifyRescaled(scale);
    }
    for (Particle3DAffector* affector : _affectors) {
        nimbus(affector)->notifyRescaled(scale);
    }
    for (NBObserver* observer : _observers) {
        observer->notifyRescaled(scale);
    }
    for (const auto& [name, pool] : _emittedEmitterPools) {
        for (Particle3D* record : pool.getActiveDataList()) {
            emitterOf(record)->notifyRescaled(scale);
        }
    }
    for (const auto& [name, pool] : _emittedTechniquePools) {
        for (Particle3D* record : pool.getActiveDataList()) {
            techniqueOf(record)->notifyRescaled(scale);
        }
    }
}

void NBParticleSystem3D::callListeners(ListenerCall call, NBParticle3D* particle) {
    if (_listeners.empty()) {
        return;
    }
    // A listener may leave (or make another leave) during its call: each one in the list when the call
    // began is called once, unless it has left by its turn.
    SmallVector<NBListener*, 8> listeners;
    for (NBListener* listener : _listeners) {
        listeners.push_back(listener);
    }
    for (NBListener* listener : listeners) {
        // Compares the pointer without following it, so a listener destroyed after leaving the
        // list is not touched.
        if (std::find(_listeners.begin(), _listeners.end(), listener) == _listeners.end()) {
            continue;
        }
        if (call == ListenerCall::Emitted) {
            listener->particleEmitted(this, particle);
        } else {
            listener->particleExpired(this, particle);
        }
    }
}

} // namespace tessel
