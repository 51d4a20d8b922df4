/*
 * Decides when an observer looks at a particle and what follows. With an interval set,
 * preUpdateObserver opens or shuts the gate for a whole frame, so it has to run before that
 * frame's particles. updateObserver then filters them by kind and passes them to handleObserve,
 * which calls the subclass's observe and, when that holds, handleEvent. notifyStart opens the gate
 * again but leaves the interval countdown where it stood.
 */
#include "nimbus/core/NBObserver.h"

#include <cmath>

#include "base/Log.h"
#include "base/Macros.h"
#include "nimbus/core/NBEventHandler.h"
#include "nimbus/core/NBEventHandlerManager.h"
#include "nimbus/core/NBRefSnapshot.h"

namespace tessel {

NBObserver::~NBObserver() {
    for (NBEventHandler* handler : _eventHandlers) {
        // A handler since added to another observer points there, and that pointer must stay.
        if (handler->getParentObserver() == this) {
            handler->setParentObserver(nullptr);
        }
        handler->release();
    }
}

void NBObserver::setEnabled(bool enabled) {
    _enabled = enabled;
    // notifyStart comes through here too, so a start before any other call fixes the initial state
    // at its default, true.
    if (!_initialEnabledSet) {
        _initialEnabled = enabled;
        _initialEnabledSet = true;
    }
}

void NBObserver::notifyStart() {
    _eventHandlersExecuted = false;
    _observeAllowed = true;
    setEnabled(_initialEnabled);
}

void NBObserver::notifyStop() {}

void NBObserver::notifyRescaled(const Vec3& scale) {
    _observerScale = scale;
    for (NBEventHandler* handler : _eventHandlers) {
        handler->notifyRescaled(scale);
    }
}

void NBObserver::preUpdateObserver(float deltaTime) {
    if (!_enabled || !_observerIntervalSet) {
        return;
    }
    // With an interval of 0.05, a remainder of 0 and frames of 0.02, the first frame gives -0.02,
    // which becomes 0.03 and allows observation; the second leaves 0.01 and forbids it; the third
    // allows it again. Adding the interval, instead of restarting from it, carries the overshoot
    // into the next count.
    _observerIntervalRemainder -= deltaTime;
    if (_observerIntervalRemainder < 0.0f) {
        _observerIntervalRemainder += _observerInterval;
        _observeAllowed = true;
    } else {
        _observeAllowed = false;
    }
}

void NBObserver::updateObserver(NBParticle3D* particle, float deltaTime, bool firstParticle) {
    if (!_enabled) {
        return;
    }
    // The hook comes before the kind filter, so it runs even when the first particle is of another
    // kind.
    if (firstParticle) {
        firstParticleUpdate(particle, deltaTime);
    }
    if (!_particleTypeToObserveSet || particle->particleType == _particleTypeToObserve) {
        handleObserve(particle, deltaTime);
    }
}

void NBObserver::postUpdateObserver(float) {}

void NBObserver::firstParticleUpdate(NBParticle3D*, float) {}

void NBObserver::copyAttributesTo(NBObserver* observer) {
    // Copying onto itself would append to _eventHandlers while the loop below walks it.
    if (observer == nullptr || observer == this) {
        return;
    }
    observer->_name = _name;
    observer->_observerType = _observerType;
    observer->_particleTypeToObserve = _particleTypeToObserve;
    observer->_particleTypeToObserveSet = _particleTypeToObserveSet;
    observer->_particleSystem = _particleSystem;
    observer->_observerScale = _observerScale;
    observer->_observerInterval = _observerInterval;
    observer->_observerIntervalRemainder = _observerIntervalRemainder;
    observer->_observerIntervalSet = _observerIntervalSet;
    observer->_observeUntilEvent = _observeUntilEvent;
    observer->_eventHandlersExecuted = _eventHandlersExecuted;
    observer->_enabled = _enabled;
    observer->_initialEnabled = _initialEnabled;
    observer->_initialEnabledSet = _initialEnabledSet;
    for (NBEventHandler* handler : _eventHandlers) {
        NBEventHandler* copy =
            copyByTypeWord(handler, handler->getEventHandlerType(), NBEventHandlerManager::Instance(),
                           &NBEventHandlerManager::createEventHandler, "observer", _name, "event handler");
        if (copy) {
            // Its copy may be copied in turn: it keeps the type word it was made of.
            copy->setEventHandlerType(handler->getEventHandlerType());
            observer->addEventHandler(copy);
        }
    }
}

void NBObserver::handleObserve(NBParticle3D* particle, float deltaTime) {
    // With observe-until-event, the first particle that sets off the handlers also ends
    // observation for the rest of its frame.
    if (!_enabled || !_observeAllowed || (_observeUntilEvent && _eventHandlersExecuted)) {
        return;
    }
    if (observe(particle, deltaTime)) {
        handleEvent(particle, deltaTime);
    }
}

void NBObserver::handleEvent(NBParticle3D* particle, float deltaTime) {
    // Returning here leaves _eventHandlersExecuted false, so an observe-until-event observer
    // without handlers keeps observing.
    if (_eventHandlers.empty()) {
        return;
    }
    // A handler may change this observer's list (or drop the last reference to a handler) while it runs.
    const NBRefSnapshot<NBEventHandler> handlers(_eventHandlers);
    for (NBEventHandler* handler : handlers) {
        handler->handle(_particleSystem, particle, deltaTime);
    }
    _eventHandlersExecuted = true;
}

void NBObserver::addEventHandler(NBEventHandler* handler) {
    if (handler == nullptr) {
        return;
    }
    handler->retain();
    _eventHandlers.push_back(handler);
    handler->setParentObserver(this);
    handler->notifyRescaled(_observerScale);
}

void NBObserver::setObserverInterval(float intervalSeconds) {
    // A NaN countdown never runs out: the observer would go quiet for good.
    TS_FAIL_IF(std::isnan(intervalSeconds), , "nimbus: observer '%s': interval NaN refused", _name.c_str());
    _observerInterval = intervalSeconds;
    _observerIntervalSet = true;
}

void NBObserver::setParticleTypeToObserve(NBParticle3D::ParticleType type) {
    _particleTypeToObserve = type;
    _particleTypeToObserveSet = true;
}

} // namespace tessel
