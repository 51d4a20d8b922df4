// Finds a named component for an event handler: in the handler's own technique first, then in the
// other techniques of the same particle system, in child order.
#pragma once

#include <string>

namespace tessel {

class NBAffector;
class NBEmitter;
class NBObserver;
class NBParticleSystem3D;

class NBComponentLookup {
public:
    /// The emitter of that name, or null; `outTechnique` (when given) gets the technique that holds it.
    static NBEmitter* findEmitter(NBParticleSystem3D* technique, const std::string& name,
                                  NBParticleSystem3D** outTechnique = nullptr);
    static NBAffector* findAffector(NBParticleSystem3D* technique, const std::string& name);
    static NBObserver* findObserver(NBParticleSystem3D* technique, const std::string& name);
    /// The first technique of that node name among the children of `technique`'s particle system, or
    /// null when it has none or no parent system.
    static NBParticleSystem3D* findTechnique(NBParticleSystem3D* technique, const std::string& name);
};

} // namespace tessel
