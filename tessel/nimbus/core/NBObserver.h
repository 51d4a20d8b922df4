// Watches a technique's particles for a condition and runs its event handlers on a particle when the
// condition holds. Subclasses supply the condition (`observe`); the base gates it by interval, kind and
// observe-until-event.
#pragma once

#include <string>
#include <vector>

#include "base/Ref.h"
#include "math/Vec3.h"
#include "nimbus/core/NBParticle3D.h"

namespace tessel {

class NBEventHandler;
class NBParticleSystem3D;

class NBObserver : public Ref {
public:
    /// Releases every event handler.
    ~NBObserver() override;

    virtual bool isEnabled() const { return _enabled; }
    /// Stores the flag; the first call ever also makes it the value notifyStart restores.
    virtual void setEnabled(bool enabled);
    /// The technique starts: handlers not yet run, observation allowed, the initial enabled state back.
    virtual void notifyStart();
    virtual void notifyStop();
    /// Stores the scale and hands it to every event handler.
    virtual void notifyRescaled(const Vec3& scale);
    /// Once a frame while enabled: with an interval set, counts it down and allows observation only in
    /// the frames where it runs out.
    virtual void preUpdateObserver(float deltaTime);
    /// For every particle of the frame, live or just expired: the first-particle hook when
    /// `firstParticle` is set, then handleObserve for a particle of the observed kind. Nothing while
    /// disabled.
    virtual void updateObserver(NBParticle3D* particle, float deltaTime, bool firstParticle);
    virtual void postUpdateObserver(float deltaTime);
    /// Called with the first particle of each frame. The base does nothing.
    virtual void firstParticleUpdate(NBParticle3D* particle, float deltaTime);
    /// Whether the condition holds for the particle.
    virtual bool observe(NBParticle3D* particle, float deltaTime) = 0;
    /// Copies the observer's attributes (not the condition's own) and copies of its handlers, made by type
    /// word through the event-handler manager, into `observer`.
    virtual void copyAttributesTo(NBObserver* observer);
    /// While enabled, allowed and not done observing: handleEvent when observe holds.
    virtual void handleObserve(NBParticle3D* particle, float deltaTime);
    /// Runs each handler on the particle in list order and marks the handlers as run. With no handler
    /// nothing happens.
    virtual void handleEvent(NBParticle3D* particle, float deltaTime);

    /// Retains the handler, appends it, points it at this observer and gives it this observer's scale.
    /// Null is ignored.
    void addEventHandler(NBEventHandler* handler);
    const std::vector<NBEventHandler*>& getEventHandlers() const { return _eventHandlers; }

    /// Seconds between two observations; turns the interval gate on. NaN is refused with a log line.
    void setObserverInterval(float intervalSeconds);
    float getObserverInterval() const { return _observerInterval; }
    /// Observe only particles of this kind.
    void setParticleTypeToObserve(NBParticle3D::ParticleType type);
    NBParticle3D::ParticleType getParticleTypeToObserve() const { return _particleTypeToObserve; }
    /// Stop observing once the handlers have run, until the technique starts again.
    void setObserveUntilEvent(bool untilEvent) { _observeUntilEvent = untilEvent; }
    bool isObserveUntilEvent() const { return _observeUntilEvent; }
    bool isObserveAllowed() const { return _observeAllowed; }
    bool hasEventHandlersExecuted() const { return _eventHandlersExecuted; }

    /// The technique that holds the observer (not retained), or null.
    NBParticleSystem3D* getParticleSystem() const { return _particleSystem; }
    void setParticleSystem(NBParticleSystem3D* system) { _particleSystem = system; }
    /// The type word: a copy is made of the same type through the observer manager.
    const std::string& getObserverType() const { return _observerType; }
    void setObserverType(const std::string& type) { _observerType = type; }
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const Vec3& getObserverScale() const { return _observerScale; }

protected:
    NBObserver() = default;

    NBParticleSystem3D* _particleSystem = nullptr;
    std::string _observerType;
    std::string _name;
    bool _enabled = true;
    bool _initialEnabled = true;
    bool _initialEnabledSet = false;
    bool _observeAllowed = true;
    bool _observeUntilEvent = false;
    bool _eventHandlersExecuted = false;
    Vec3 _observerScale{1.0f, 1.0f, 1.0f};
    NBParticle3D::ParticleType _particleTypeToObserve = NBParticle3D::ParticleType::Visual;
    bool _particleTypeToObserveSet = false;
    std::vector<NBEventHandler*> _eventHandlers;
    float _observerInterval = 0.05f;
    float _observerIntervalRemainder = 0.0f;
    bool _observerIntervalSet = false;
};

} // namespace tessel
