/*
 * Makes a random test once per frame in the pre-update step and hands it to handleObserve with a
 * null particle. The per-particle step is empty, so the frame gets no further draws from there.
 */
#include "nimbus/observers/NBOnRandomObserver.h"

#include <new>

#include <cstdlib>

namespace tessel {

NBOnRandomObserver* NBOnRandomObserver::create() {
    auto* observer = new (std::nothrow) NBOnRandomObserver();
    if (observer) {
        observer->autorelease();
    }
    return observer;
}

NBOnRandomObserver::~NBOnRandomObserver() = default;

void NBOnRandomObserver::preUpdateObserver(float deltaTime) {
    NBObserver::preUpdateObserver(deltaTime);
    handleObserve(nullptr, deltaTime);
}

void NBOnRandomObserver::updateObserver(NBParticle3D*, float, bool) {}

bool NBOnRandomObserver::observe(NBParticle3D*, float) {
    // rand() over 2^31, as the effects were tuned with.
    const float draw = static_cast<float>(std::rand()) * 4.656613e-10f;
    // A higher threshold makes this rarer: with the default 0.5, a draw of 0.7 holds and one of
    // exactly 0.5 does not.
    return draw > _threshold;
}

void NBOnRandomObserver::copyAttributesTo(NBObserver* observer) {
    NBObserver::copyAttributesTo(observer);
    if (auto* target = dynamic_cast<NBOnRandomObserver*>(observer)) {
        target->_threshold = _threshold;
    }
}

} // namespace tessel
