/*
 * Chains particles together by pointing each at the one handled before it. firstParticleUpdate
 * starts the chain, and updateParticle reads the link and then moves it on, so the result depends
 * on processing order.
 */
#include "nimbus/affectors/NBAlignAffector.h"

#include <new>

#include "nimbus/core/NBParticle3D.h"

namespace tessel {

NBAlignAffector* NBAlignAffector::create() {
    auto* affector = new (std::nothrow) NBAlignAffector();
    if (affector) {
        affector->autorelease();
    }
    return affector;
}

NBAlignAffector::~NBAlignAffector() = default;

void NBAlignAffector::firstParticleUpdate(NBParticle3D* particle, float) {
    _previousParticle = particle;
}

void NBAlignAffector::updateParticle(NBParticle3D* particle, float) {
    // An excluded first particle leaves the frame without a previous one: this one leads.
    if (_previousParticle == nullptr) {
        _previousParticle = particle;
    }
    Vec3 toPrevious = _previousParticle->position - particle->position;
    // The length must be taken before normalize() discards it: an offset of (0, 3, 4) gives height
    // 5 and direction (0, 0.6, 0.8).
    if (_resize) {
        particle->setOwnDimensions(particle->width, toPrevious.length(), particle->depth);
    }
    toPrevious.normalize();
    particle->orientation.x = toPrevious.x;
    particle->orientation.y = toPrevious.y;
    particle->orientation.z = toPrevious.z;
    _previousParticle = particle;
}

void NBAlignAffector::copyAttributesTo(NBAffector* affector) {
    NBAffector::copyAttributesTo(affector);
    // _previousParticle is left out because it belongs to the running frame, not to the settings.
    if (auto* target = dynamic_cast<NBAlignAffector*>(affector); target && target != this) {
        target->_resize = _resize;
    }
}

} // namespace tessel
