/*
 * Makes particles jump at intervals towards random points near where they were emitted. A frame
 * has to run in order: preUpdateAffector advances the clock and marks the frame as due,
 * firstParticleUpdate flags the leading particle, updateParticle reads both marks, and
 * postUpdateAffector clears the due mark.
 */
#include "nimbus/affectors/NBLineAffector.h"

#include <cstdlib>
#include <new>

#include "nimbus/core/NBParticle3D.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/core/NBRandom.h"
#include "nimbus/core/NBVectorUtil.h"

namespace tessel {

NBLineAffector* NBLineAffector::create() {
    auto* affector = new (std::nothrow) NBLineAffector();
    if (affector) {
        affector->autorelease();
    }
    return affector;
}

NBLineAffector::~NBLineAffector() = default;

void NBLineAffector::notifyRescaled(const Vec3& scale) {
    // The factor is the vector's length, not its mean: for (1, 1, 1) it is about 1.73, so a
    // deviation of 2 becomes about 3.46.
    _scaledMaxDeviation = _maxDeviation * scale.length();
}

void NBLineAffector::setMaxDeviation(float deviation) {
    _maxDeviation = deviation;
    _scaledMaxDeviation = deviation * _affectorScale.length();
}

void NBLineAffector::rotateWithSystem(Vec3* point) const {
    NBParticleSystem3D* technique = getTechnique();
    if (technique == nullptr) {
        return;
    }
    // The point is taken relative to the centre, turned, and moved back, since the rotation itself
    // is about the origin.
    const Vec3& centre = technique->getRotationCentre();
    *point = centre + NBVectorUtil::rotate(technique->getRotationOffset(), *point - centre);
}

void NBLineAffector::preUpdateAffector(float deltaTime) {
    NBParticleSystem3D* technique = getTechnique();
    if (technique != nullptr && technique->getAliveParticleCount() > 0) {
        _timeSinceLastUpdate += deltaTime;
        if (_timeSinceLastUpdate > _timeStep) {
            if (_timeStep > 0.0f) {
                // Whole steps are taken off and the remainder is kept: with a step of 0.1 a clock
                // of 0.25 falls to 0.05. Several missed steps still make one jump frame.
                while (_timeSinceLastUpdate > _timeStep) {
                    _timeSinceLastUpdate -= _timeStep;
                }
            } else {
                // A step of 0 or less would never be caught up with: take it once, every frame is due.
                _timeSinceLastUpdate -= _timeStep;
            }
            _updateDue = true;
        }
    }
    rotateWithSystem(&_end);
}

void NBLineAffector::firstParticleUpdate(NBParticle3D*, float) {
    _firstParticle = true;
}

void NBLineAffector::updateParticle(NBParticle3D* particle, float) {
    // Turned on every frame, due or not, because the turn covers only the time since the last
    // frame and later targets start from this point.
    rotateWithSystem(&particle->initialPosition);
    if (_updateDue && nbRandUnitFloat() > 0.5f && !_firstParticle) {
        Vec3 random;
        random.x = nbRandSignedFloat();
        random.y = nbRandSignedFloat();
        random.z = nbRandSignedFloat();
        Vec3 offset;
        // The cross product is perpendicular to the end vector, so the target lies sideways of the
        // initial position. The random vector picks the side, and a second random number picks the
        // share of the scaled deviation.
        Vec3::cross(_end, random, &offset);
        offset.normalize();
        offset = offset * (_scaledMaxDeviation * nbRandUnitFloat());
        const Vec3 target = particle->initialPosition + offset;
        // A drift of 0.25 moves a particle from 0 a quarter of the way to a target at 8, which is
        // 2.
        particle->position = target * _drift + particle->position * _oneMinusDrift;
        rotateWithSystem(&particle->position);
    }
    // Cleared whether or not the frame is due, so only the leading particle is held back.
    _firstParticle = false;
}

void NBLineAffector::postUpdateAffector(float) {
    // The mark lasts one frame. It starts out true, so a jump can happen before the clock has
    // completed a step.
    _updateDue = false;
}

void NBLineAffector::copyAttributesTo(NBAffector* affector) {
    NBAffector::copyAttributesTo(affector);
    auto* target = dynamic_cast<NBLineAffector*>(affector);
    if (target == nullptr || target == this) {
        return;
    }
    target->_maxDeviation = _maxDeviation;
    // Worked out from the target's own scale, which may differ from this affector's.
    target->_scaledMaxDeviation = _maxDeviation * target->_affectorScale.length();
    target->_end = _end;
    target->_timeStep = _timeStep;
    target->_drift = _drift;
    target->_oneMinusDrift = _oneMinusDrift;
}

} // namespace tessel
