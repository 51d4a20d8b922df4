// The event handler of script type "DoPlacementParticle": a named emitter (in its own technique or a
// sibling one) places particles at the observed particle, which pass on the values it is told to
// inherit. It listens to the emitter's technique to see its own particles as they are emitted.
#pragma once

#include "nimbus/core/NBEventHandler.h"
#include "nimbus/core/NBListener.h"
#include <string>

namespace tessel {

class NBEmitter;

class NBDoPlacementParticleEventHandler : public NBEventHandler, public NBListener {
public:
    /// A new handler with its defaults, autoreleased; null when memory runs out.
    static NBDoPlacementParticleEventHandler* create();

    ~NBDoPlacementParticleEventHandler() override;

    /// Looks the emitter up until it is found, then forces its emission for the particle.
    void handle(NBParticleSystem3D* technique, NBParticle3D* particle, float deltaTime) override;
    /// The base's copy, then the emitter's name, the count and the inherit flags; the copy looks its
    /// emitter up again.
    void copyAttributesTo(NBEventHandler* handler) override;

    /// Only particles of this handler's own emission take the observed particle's values.
    void particleEmitted(NBParticleSystem3D* technique, NBParticle3D* particle) override;
    void particleExpired(NBParticleSystem3D* technique, NBParticle3D* particle) override;

    void setForceEmitterName(const std::string& name) { _forceEmitterName = name; }
    const std::string& getForceEmitterName() const { return _forceEmitterName; }
    void setNumberOfParticles(unsigned int count) { _numberOfParticles = count; }
    unsigned int getNumberOfParticles() const { return _numberOfParticles; }
    bool isEmitterFound() const { return _emitterFound; }

    /// The values a placed particle takes from the observed one, in this order.
    enum class Inherit : int {
        Position,
        Direction,
        Orientation,
        TimeToLive,
        Mass,
        TextureCoordinate,
        Colour,
        Width,
        Height,
        Depth,
        Count
    };
    void setInherit(Inherit what, bool inherit) { _inherit[static_cast<int>(what)] = inherit; }
    bool isInherit(Inherit what) const { return _inherit[static_cast<int>(what)]; }

protected:
    NBDoPlacementParticleEventHandler() = default;

    std::string _forceEmitterName;
    unsigned int _numberOfParticles = 1;
    bool _emitterFound = false;
    NBParticleSystem3D* _targetSystem = nullptr;
    NBEmitter* _targetEmitter = nullptr;
    NBParticle3D* _baseParticle = nullptr;
    bool _inherit[static_cast<int>(Inherit::Count)] = {true,  false, false, false, false,
                                                       false, false, false, false, false};
};

} // namespace tessel
