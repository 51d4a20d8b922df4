// One action an observer runs on a particle when its condition holds (expire it, freeze it, run an
// affector...). The base is abstract.
#pragma once

#include <string>

#include "base/Ref.h"
#include "math/Vec3.h"

namespace tessel {

class NBObserver;
class NBParticle3D;
class NBParticleSystem3D;

class NBEventHandler : public Ref {
public:
    /// Stores the scale.
    virtual void notifyRescaled(const Vec3& scale);
    /// Acts on the particle of the technique; called by the observer in its list order.
    virtual void handle(NBParticleSystem3D* technique, NBParticle3D* particle, float deltaTime) = 0;
    /// Copies the name, the observer pointer and the scale.
    virtual void copyAttributesTo(NBEventHandler* handler);

    /// The observer that holds the handler (not retained), or null.
    NBObserver* getParentObserver() const { return _parentObserver; }
    void setParentObserver(NBObserver* observer) { _parentObserver = observer; }
    /// The type word: a copy is made of the same type through the event-handler manager.
    const std::string& getEventHandlerType() const { return _eventHandlerType; }
    void setEventHandlerType(const std::string& type) { _eventHandlerType = type; }
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const Vec3& getEventHandlerScale() const { return _eventHandlerScale; }

protected:
    NBEventHandler() = default;

    NBObserver* _parentObserver = nullptr;
    std::string _eventHandlerType;
    std::string _name;
    Vec3 _eventHandlerScale{1.0f, 1.0f, 1.0f};
};

} // namespace tessel
