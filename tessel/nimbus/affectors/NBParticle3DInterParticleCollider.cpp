/*
 * Carries two collision settings through creation and copying. The prepare, unPrepare and
 * per-particle hooks have empty bodies, so updating a particle here alters neither the particle
 * nor the settings.
 */
#include "nimbus/affectors/NBParticle3DInterParticleCollider.h"

#include <new>

namespace tessel {

NBParticle3DInterParticleCollider* NBParticle3DInterParticleCollider::create() {
    auto* affector = new (std::nothrow) NBParticle3DInterParticleCollider();
    if (affector) {
        affector->autorelease();
    }
    return affector;
}

NBParticle3DInterParticleCollider::~NBParticle3DInterParticleCollider() = default;

void NBParticle3DInterParticleCollider::prepare() {}

void NBParticle3DInterParticleCollider::unPrepare() {}

void NBParticle3DInterParticleCollider::updateParticle(NBParticle3D*, float) {}

void NBParticle3DInterParticleCollider::copyAttributesTo(NBAffector* affector) {
    NBBaseCollider::copyAttributesTo(affector);
    auto* target = dynamic_cast<NBParticle3DInterParticleCollider*>(affector);
    // A target of another type has already received the base attributes above; only the two
    // settings below are left out for it.
    if (target == nullptr || target == this) {
        return;
    }
    target->_adjustment = _adjustment;
    target->_response = _response;
}

} // namespace tessel
