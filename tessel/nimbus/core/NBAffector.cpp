/*
 * Holds what Nimbus affectors share: hooks that do nothing until a subclass overrides them, the
 * copying of settings, exclusion by emitter name, a position in the technique's frame and a weight
 * by particle age. The scale stored by notifyRescaled and the technique pointer both feed the
 * derived position, which is worked out again at each call.
 */
#include "nimbus/core/NBAffector.h"

#include <algorithm>

#include "base/Macros.h"
#include "nimbus/core/NBEmitter.h"
#include "nimbus/core/NBParticle3D.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/core/NBVectorUtil.h"

namespace tessel {

void NBAffector::notifyStart() {}

void NBAffector::notifyStop() {}

void NBAffector::notifyPause() {}

void NBAffector::notifyResume() {}

void NBAffector::notifyRescaled(const Vec3& scale) {
    _affectorScale = scale;
}

void NBAffector::prepare() {}

void NBAffector::unPrepare() {}

void NBAffector::preUpdateAffector(float) {}

void NBAffector::updateParticle(NBParticle3D*, float) {}

void NBAffector::postUpdateAffector(float) {}

void NBAffector::firstParticleUpdate(NBParticle3D*, float) {}

void NBAffector::initParticleForEmission(NBParticle3D*) {}

// The derived position is left out because getDerivedPosition recomputes it. Null and the affector
// itself are ignored.
void NBAffector::copyAttributesTo(NBAffector* affector) {
    if (affector == nullptr || affector == this) {
        return;
    }
    affector->_name = _name;
    affector->_affectorType = _affectorType;
    affector->_position = _position;
    affector->_isEnabled = _isEnabled;
    affector->_particleSystem = _particleSystem;
    affector->_affectorScale = _affectorScale;
    affector->_affectSpecialisation = _affectSpecialisation;
    affector->_excludedEmitters = _excludedEmitters;
}

// The particle must not be null. One without a parent emitter is never excluded; otherwise the
// emitter's name must equal a listed name exactly.
bool NBAffector::isExcluded(const NBParticle3D* particle) const {
    return particle->parentEmitter != nullptr &&
           std::find(_excludedEmitters.begin(), _excludedEmitters.end(),
                     particle->parentEmitter->getName()) != _excludedEmitters.end();
}

// The reference is to a member that the next call overwrites. Position (1, 0, 0) with scale (2, 1,
// 1), in an unrotated technique at (10, 0, 0), gives (12, 0, 0).
const Vec3& NBAffector::getDerivedPosition() {
    NBParticleSystem3D* technique = getTechnique();
    if (technique == nullptr) {
        _derivedPosition = _position;
        return _derivedPosition;
    }
    // Scaling comes before the rotation, so it acts along the technique's own axes.
    const Vec3 scaled(_position.x * _affectorScale.x, _position.y * _affectorScale.y,
                      _position.z * _affectorScale.z);
    _derivedPosition =
        technique->getDerivedPosition() + NBVectorUtil::rotate(technique->getDerivedOrientation(), scaled);
    return _derivedPosition;
}

// At a time fraction of 0.25 the factor is 0.25 with TtlIncrease and 0.75 with TtlDecrease.
float NBAffector::calculateAffectSpecialisationFactor(const NBParticle3D* particle) const {
    if (particle == nullptr) {
        return 1.0f;
    }
    switch (_affectSpecialisation) {
    case AffectSpecialisation::TtlIncrease:
        return particle->timeFraction;
    case AffectSpecialisation::TtlDecrease:
        return 1.0f - particle->timeFraction;
    case AffectSpecialisation::Default:
        break;
    }
    return 1.0f;
}

void NBAffector::addEmitterToExclude(const std::string& emitterName) {
    if (std::find(_excludedEmitters.begin(), _excludedEmitters.end(), emitterName) ==
        _excludedEmitters.end()) {
        _excludedEmitters.push_back(emitterName);
    }
}

NBParticleSystem3D* NBAffector::getTechnique() const {
    // The static_cast below does not check the type, so this assertion states what it relies on.
    // Null passes through.
    TS_ASSERT(_particleSystem == nullptr || dynamic_cast<NBParticleSystem3D*>(_particleSystem) != nullptr,
              "a Nimbus affector was given to a system that is not a Nimbus technique");
    return static_cast<NBParticleSystem3D*>(_particleSystem);
}

} // namespace tessel
