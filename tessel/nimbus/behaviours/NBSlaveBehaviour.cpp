/*
 * Makes a particle mirror a master particle that it does not own. setMasterParticle records the
 * pointer together with an emission count and a weak lifetime, and updateBehaviour tests these
 * before each copy, dropping the master at the first mismatch.
 */
#include "nimbus/behaviours/NBSlaveBehaviour.h"

#include <new>

#include "nimbus/core/NBParticle3D.h"
#include "nimbus/core/NBParticleSystem3D.h"

namespace tessel {

NBSlaveBehaviour* NBSlaveBehaviour::create() {
    auto* behaviour = new (std::nothrow) NBSlaveBehaviour();
    if (behaviour) {
        behaviour->autorelease();
    }
    return behaviour;
}

NBSlaveBehaviour::~NBSlaveBehaviour() = default;

void NBSlaveBehaviour::updateBehaviour(NBParticle3D* particle, float) {
    if (_masterParticle == nullptr || particle == nullptr) {
        return;
    }
    // The lifetime is checked first: past it the record may be freed and must not be read.
    if (_masterLifetime.expired() || _masterParticle->emissionCount != _masterEmissionCount ||
        (_masterParticle->eventFlags & NBParticle3D::kEventExpired) != 0) {
        // Clearing the master makes later frames stop at the null test above. A count stored as 7
        // and now 8, for example, means the record holds another particle.
        setMasterParticle(nullptr, nullptr);
        return;
    }
    particle->position = _masterParticle->position;
    particle->direction = _masterParticle->direction;
}

NBBehaviour* NBSlaveBehaviour::clone() {
    NBSlaveBehaviour* copy = create();
    if (copy) {
        copyAttributesTo(copy);
    }
    return copy;
}

void NBSlaveBehaviour::setMasterParticle(NBParticle3D* master, const NBParticleSystem3D* masterTechnique) {
    // The stored emission count may stay stale, as it is read only while a master is set.
    if (master == nullptr || masterTechnique == nullptr) {
        _masterParticle = nullptr;
        _masterLifetime.reset();
        return;
    }
    _masterParticle = master;
    _masterEmissionCount = master->emissionCount;
    // Held weakly, so the slave can see the lifetime end without prolonging it.
    _masterLifetime = masterTechnique->getParticleLifetime();
}

} // namespace tessel
