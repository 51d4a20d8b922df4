/*
 * Tests the particle's event flags against a configurable mask instead of one fixed bit.
 */
#include "nimbus/observers/NBOnEventFlagObserver.h"

#include <new>

namespace tessel {

NBOnEventFlagObserver* NBOnEventFlagObserver::create() {
    auto* observer = new (std::nothrow) NBOnEventFlagObserver();
    if (observer) {
        observer->autorelease();
    }
    return observer;
}

NBOnEventFlagObserver::~NBOnEventFlagObserver() = default;

bool NBOnEventFlagObserver::observe(NBParticle3D* particle, float) {
    // One shared bit is enough: mask 5 matches flags 4 but not flags 2. The default mask 0 matches
    // nothing.
    return particle != nullptr && (particle->eventFlags & _eventFlag) != 0;
}

void NBOnEventFlagObserver::copyAttributesTo(NBObserver* observer) {
    NBObserver::copyAttributesTo(observer);
    if (auto* target = dynamic_cast<NBOnEventFlagObserver*>(observer)) {
        target->_eventFlag = _eventFlag;
    }
}

} // namespace tessel
