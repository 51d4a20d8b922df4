// A per-particle add-on of a Nimbus technique: the technique holds behaviour templates, and every particle
// record gets a clone of each. The base does nothing; subclasses react to the particle's life.
#pragma once

#include <string>

#include "base/Ref.h"
#include "math/Vec3.h"

namespace tessel {

class NBParticle3D;
class NBParticleSystem3D;

class NBBehaviour : public Ref {
public:
    /// A behaviour that does nothing, autoreleased; null when memory runs out.
    static NBBehaviour* create();

    /// Stores the scale.
    virtual void notifyRescaled(const Vec3& scale);
    /// The technique prepares itself (called on its templates only).
    virtual void prepare();
    /// The technique is unprepared (called on its templates only).
    virtual void unPrepare();
    /// Once per frame for the particle that owns this clone, before anything else touches it.
    virtual void updateBehaviour(NBParticle3D* particle, float deltaTime);
    /// The particle is being emitted, before its emitter initialises it.
    virtual void initParticleForEmission(NBParticle3D* particle);
    /// The particle expires.
    virtual void initParticleForExpiration(NBParticle3D* particle, float deltaTime);
    /// A new behaviour of the same kind with these attributes, autoreleased; null when memory runs out.
    virtual NBBehaviour* clone();
    /// Copies the technique pointer, the type word and the scale.
    virtual void copyAttributesTo(NBBehaviour* behaviour);

    /// The technique that holds the template (not retained), or null.
    NBParticleSystem3D* getParticleSystem() const { return _particleSystem; }
    void setParticleSystem(NBParticleSystem3D* system) { _particleSystem = system; }
    const std::string& getBehaviourType() const { return _behaviourType; }
    void setBehaviourType(const std::string& type) { _behaviourType = type; }
    const Vec3& getBehaviourScale() const { return _behaviourScale; }

protected:
    NBBehaviour() = default;

    NBParticleSystem3D* _particleSystem = nullptr;
    std::string _behaviourType;
    Vec3 _behaviourScale{1.0f, 1.0f, 1.0f};
};

} // namespace tessel
