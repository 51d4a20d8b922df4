/*
 * Changes particle sizes over time from rates that the affector owns. updateParticle takes one of
 * two paths: a shared rate for all three sizes, or a separate rate per axis, with the flags raised
 * by the setters deciding which rates count. Both paths read their rates through valueOf, which
 * picks the clock, and write the result with setOwnDimensions. The header's rule on ownership
 * holds throughout: a rate belongs to one affector, so copying clones it.
 */
#include "nimbus/affectors/NBScaleAffector.h"

#include <algorithm>
#include <new>

#include "base/Macros.h"
#include "nimbus/core/NBDynamicAttributeEvaluator.h"
#include "nimbus/core/NBDynamicAttributeFixed.h"
#include "nimbus/core/NBParticle3D.h"
#include "nimbus/core/NBParticleSystem3D.h"

namespace tessel {

namespace {

/// The grown size, or 0 (which setOwnDimensions takes as "keep") when it would not stay above 0.
float grown(float size, float change) {
    // A size of 2 with a change of -3 would end at -1, so 0 is returned and the particle keeps its
    // 2. A NaN fails the comparison and also gives 0.
    const float next = size + change;
    return next > 0.0f ? next : 0.0f;
}

} // namespace

NBScaleAffector* NBScaleAffector::create() {
    auto* affector = new (std::nothrow) NBScaleAffector();
    if (affector) {
        affector->autorelease();
    }
    return affector;
}

// The rates exist from the start, but with their flags down they change no size until a setter is
// called.
NBScaleAffector::NBScaleAffector()
    : _xScale(NBDynamicAttributeFixed::make(1.0f)), _yScale(NBDynamicAttributeFixed::make(1.0f)),
      _zScale(NBDynamicAttributeFixed::make(1.0f)), _xyzScale(NBDynamicAttributeFixed::make(1.0f)) {}

NBScaleAffector::~NBScaleAffector() {
    TS_SAFE_RELEASE(_xScale);
    TS_SAFE_RELEASE(_yScale);
    TS_SAFE_RELEASE(_zScale);
    TS_SAFE_RELEASE(_xyzScale);
}

float NBScaleAffector::valueOf(NBDynamicAttribute* rate, const NBParticle3D* particle) const {
    NBParticleSystem3D* technique = getTechnique();
    // Without a particle system there is no system clock, so the particle's share of life is used
    // even when the flag asks for the other.
    const float x =
        _sinceStartSystem && technique ? technique->getTimeElapsedSinceStart() : particle->timeFraction;
    return NBDynamicAttributeEvaluator().calculate(rate, x);
}

void NBScaleAffector::updateParticle(NBParticle3D* particle, float deltaTime) {
    const Vec3& scale = _affectorScale;
    // The shared rate wins: once it is set, the per-axis rates are ignored.
    if (_xyzScaleSet) {
        // The change is worked out once and then scaled per axis: a rate of 2 over 0.5 seconds
        // with a factor of 1 gives 1, and a scale of (1, 2, 1) then adds 1, 2 and 1.
        const float change =
            valueOf(_xyzScale, particle) * deltaTime * calculateAffectSpecialisationFactor(particle);
        particle->setOwnDimensions(std::max(particle->width + change * scale.x, 0.0f),
                                   std::max(particle->height + change * scale.y, 0.0f),
                                   std::max(particle->depth + change * scale.z, 0.0f));
        return;
    }
    // A width of 2 at a rate of 3 for 0.1 seconds with a scale of 1 becomes 2.3. An axis without a
    // rate passes 0, which keeps its size.
    const float width =
        _xScaleSet ? grown(particle->width, valueOf(_xScale, particle) * deltaTime * scale.x) : 0.0f;
    const float height =
        _yScaleSet ? grown(particle->height, valueOf(_yScale, particle) * deltaTime * scale.y) : 0.0f;
    const float depth =
        _zScaleSet ? grown(particle->depth, valueOf(_zScale, particle) * deltaTime * scale.z) : 0.0f;
    particle->setOwnDimensions(width, height, depth);
}

void NBScaleAffector::copyAttributesTo(NBAffector* affector) {
    NBAffector::copyAttributesTo(affector);
    auto* target = dynamic_cast<NBScaleAffector*>(affector);
    if (target == nullptr || target == this) {
        return;
    }
    // Replaces the rates directly instead of calling the setters, since those would mark every
    // rate as set on the target. The flags are copied as they stand afterwards.
    replaceDynamicAttribute(&target->_xScale, cloneDynamicAttribute(_xScale));
    replaceDynamicAttribute(&target->_yScale, cloneDynamicAttribute(_yScale));
    replaceDynamicAttribute(&target->_zScale, cloneDynamicAttribute(_zScale));
    replaceDynamicAttribute(&target->_xyzScale, cloneDynamicAttribute(_xyzScale));
    target->_xScaleSet = _xScaleSet;
    target->_yScaleSet = _yScaleSet;
    target->_zScaleSet = _zScaleSet;
    target->_xyzScaleSet = _xyzScaleSet;
    target->_sinceStartSystem = _sinceStartSystem;
}

void NBScaleAffector::setXScale(NBDynamicAttribute* rate) {
    replaceDynamicAttribute(&_xScale, rate);
    _xScaleSet = true;
}

void NBScaleAffector::setYScale(NBDynamicAttribute* rate) {
    replaceDynamicAttribute(&_yScale, rate);
    _yScaleSet = true;
}

void NBScaleAffector::setZScale(NBDynamicAttribute* rate) {
    replaceDynamicAttribute(&_zScale, rate);
    _zScaleSet = true;
}

void NBScaleAffector::setXyzScale(NBDynamicAttribute* rate) {
    replaceDynamicAttribute(&_xyzScale, rate);
    _xyzScaleSet = true;
}

} // namespace tessel
