/*
 * Numbers the emitted particles and tests each number against the threshold before advancing it.
 * When the count advances depends on the mode.
 */
#include "nimbus/observers/NBOnCountObserver.h"

#include <new>

namespace tessel {

NBOnCountObserver* NBOnCountObserver::create() {
    auto* observer = new (std::nothrow) NBOnCountObserver();
    if (observer) {
        observer->autorelease();
    }
    return observer;
}

NBOnCountObserver::~NBOnCountObserver() = default;

void NBOnCountObserver::notifyStart() {
    NBObserver::notifyStart();
    _count = 1;
}

bool NBOnCountObserver::observe(NBParticle3D* particle, float) {
    if (particle == nullptr || (particle->eventFlags & NBParticle3D::kEventEmitted) == 0) {
        return false;
    }
    switch (_compare) {
    case NBComparison::LessThan:
        // Counting stops at the threshold: with 3, particles 1 and 2 hold and the count then stays
        // at 3.
        if (_count < _countThreshold) {
            ++_count;
            return true;
        }
        return false;
    case NBComparison::Equals: {
        // Compared before the increment: with threshold 3 the third particle holds, and the count
        // moves on to 4.
        const bool equal = _count == _countThreshold;
        ++_count;
        return equal;
    }
    case NBComparison::GreaterThan:
        // With threshold 3, particles 1 to 3 fail and raise the count to 4, where it stays while
        // later ones hold.
        if (_count > _countThreshold) {
            return true;
        }
        ++_count;
        return false;
    }
    return false;
}

void NBOnCountObserver::copyAttributesTo(NBObserver* observer) {
    NBObserver::copyAttributesTo(observer);
    if (auto* target = dynamic_cast<NBOnCountObserver*>(observer)) {
        target->_countThreshold = _countThreshold;
        target->_count = _count;
        target->_compare = _compare;
    }
}

} // namespace tessel
