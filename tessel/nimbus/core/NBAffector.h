// The base of the Nimbus affectors: the affector's place in its technique's frame, the weighting of its
// effect by the particle's age, the emitters whose particles it leaves alone, and the per-particle entry
// `process` every affector goes through. The base changes no particle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/Vec3.h"
#include "particle3d/Particle3DAffector.h"

namespace tessel {

class NBParticle3D;
class NBParticleSystem3D;

class NBAffector : public Particle3DAffector {
public:
    enum class AffectSpecialisation : int32_t { Default = 0, TtlIncrease = 1, TtlDecrease = 2 };

    virtual void notifyStart();
    virtual void notifyStop();
    virtual void notifyPause();
    virtual void notifyResume();
    /// Stores the scale.
    virtual void notifyRescaled(const Vec3& scale);
    /// The technique prepares itself (enabled affectors only).
    virtual void prepare();
    /// The technique is unprepared (enabled affectors only).
    virtual void unPrepare();
    /// Once a frame before the particles (enabled affectors only).
    virtual void preUpdateAffector(float deltaTime);
    /// The effect on one particle. The base does nothing.
    virtual void updateParticle(NBParticle3D* particle, float deltaTime);
    /// Once a frame after the particles (enabled affectors only).
    virtual void postUpdateAffector(float deltaTime);
    /// With the first live particle of each frame, excluded or not.
    virtual void firstParticleUpdate(NBParticle3D* particle, float deltaTime);
    /// A newly emitted particle, after its emitter initialised it.
    virtual void initParticleForEmission(NBParticle3D* particle);
    /// Copies the name, type word, position, enabled flag, technique pointer, scale, specialisation and
    /// excluded emitters. Subclasses copy their own fields after calling this.
    virtual void copyAttributesTo(NBAffector* affector);

    /// What the technique calls for every live particle: the first-particle hook when `firstParticle`
    /// is set, then updateParticle unless the particle's emitter is excluded.
    void process(NBParticle3D* particle, float deltaTime, bool firstParticle) {
        if (firstParticle) {
            firstParticleUpdate(particle, deltaTime);
        }
        if (_excludedEmitters.empty() || !isExcluded(particle)) {
            updateParticle(particle, deltaTime);
        }
    }

    /// The technique's derived position plus its derived orientation applied to (position times the
    /// scale), or the position itself without a technique. Also stored as the derived position.
    const Vec3& getDerivedPosition();
    /// 1 by default; the particle's time fraction with TtlIncrease, 1 minus it with TtlDecrease (1 for
    /// a null particle).
    float calculateAffectSpecialisationFactor(const NBParticle3D* particle) const;

    /// Appends the emitter name unless it is already listed.
    void addEmitterToExclude(const std::string& emitterName);
    const std::vector<std::string>& getEmittersToExclude() const { return _excludedEmitters; }

    /// The technique that holds the affector (not retained), or null.
    NBParticleSystem3D* getTechnique() const;
    const Vec3& getPosition() const { return _position; }
    void setPosition(const Vec3& position) { _position = position; }
    const Vec3& getAffectorScale() const { return _affectorScale; }
    AffectSpecialisation getAffectSpecialisation() const { return _affectSpecialisation; }
    void setAffectSpecialisation(AffectSpecialisation specialisation) {
        _affectSpecialisation = specialisation;
    }
    /// The type word: a copy is made of the same type through the affector manager.
    const std::string& getAffectorType() const { return _affectorType; }
    void setAffectorType(const std::string& type) { _affectorType = type; }
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    float getMass() const { return _mass; }
    void setMass(float mass) { _mass = mass; }

protected:
    NBAffector() = default;

    /// Whether the particle's emitter is one of the excluded.
    bool isExcluded(const NBParticle3D* particle) const;

    Vec3 _position;
    Vec3 _affectorScale{1.0f, 1.0f, 1.0f};
    Vec3 _derivedPosition;
    AffectSpecialisation _affectSpecialisation = AffectSpecialisation::Default;
    std::string _affectorType;
    std::vector<std::string> _excludedEmitters;
    std::string _name;
    float _mass = 1.0f;
};

} // namespace tessel
