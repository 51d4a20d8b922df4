/*
 * Colours each particle by how much of its life has passed, looking the share up in a sorted table
 * and blending between neighbouring entries.
 */
#include "nimbus/affectors/NBColorAffector.h"

#include <iterator>
#include <new>

#include "nimbus/core/NBParticle3D.h"

namespace tessel {

NBColorAffector* NBColorAffector::create() {
    auto* affector = new (std::nothrow) NBColorAffector();
    if (affector) {
        affector->autorelease();
    }
    return affector;
}

NBColorAffector::~NBColorAffector() = default;

void NBColorAffector::updateParticle(NBParticle3D* particle, float) {
    if (_timeColours.empty()) {
        return;
    }
    // The share runs from 0 at emission to 1 at the end: with 3 of 4 seconds left it is 0.25.
    const float spent = (particle->totalTimeToLive - particle->timeToLive) / particle->totalTimeToLive;
    // upper_bound finds the first key above the share, so the entry before it is the last key not
    // above it.
    auto next = _timeColours.upper_bound(spent);
    auto entry = next == _timeColours.begin() ? next : std::prev(next);
    Vec4 colour;
    if (std::next(entry) == _timeColours.end()) {
        colour = entry->second;
    } else {
        // Below the first key `entry` is the first entry itself, which carries the first segment back.
        const auto after = std::next(entry);
        // Map keys are distinct, so the divisor is not zero. Between keys 0.2 and 0.6, a share of
        // 0.3 gives 0.25, and 0.1 gives -0.25.
        const float share = (spent - entry->first) / (after->first - entry->first);
        colour = entry->second + (after->second - entry->second) * share;
    }
    if (_colourOperation == kSet) {
        particle->color = colour;
    } else {
        // Multiplying with the emitted colour, not the current one, keeps the result from
        // compounding frame after frame.
        const Vec4& initial = particle->initialColor;
        particle->color =
            Vec4(colour.x * initial.x, colour.y * initial.y, colour.z * initial.z, colour.w * initial.w);
    }
}

void NBColorAffector::copyAttributesTo(NBAffector* affector) {
    NBAffector::copyAttributesTo(affector);
    if (auto* colour = dynamic_cast<NBColorAffector*>(affector); colour && colour != this) {
        colour->_timeColours = _timeColours;
        colour->_colourOperation = _colourOperation;
    }
}

} // namespace tessel
