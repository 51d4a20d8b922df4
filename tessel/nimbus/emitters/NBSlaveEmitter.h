// The emitter of script type "Slave": it never emits on its own. Each particle emitted in its master
// technique (a sibling named by the script, optionally only those of one named emitter) makes it emit
// exactly one particle in its own technique, at the master particle's position and with its direction.
#pragma once

#include <string>

#include "math/Vec3.h"
#include "nimbus/core/NBEmitter.h"
#include "nimbus/core/NBListener.h"

namespace tessel {

class NBSlaveEmitter : public NBEmitter, public NBListener {
public:
    /// A new slave with no master, autoreleased; null when memory runs out.
    static NBSlaveEmitter* create();

    /// Leaves the master's listeners (its technique unprepares only enabled emitters, and a slave is
    /// disabled between emissions).
    ~NBSlaveEmitter() override;

    /// The base's, then disabled.
    void notifyStart() override;
    /// The base's, then listens to the first sibling technique of the master's name and stays
    /// disabled. A master that is the slave's own technique is refused with a log line.
    void prepare() override;
    /// The base's, then stops listening to the master.
    void unPrepare() override;
    NBEmitter* clone() override;
    /// The base's settings, then the master's technique and emitter names.
    void copyAttributesTo(NBEmitter* emitter) override;
    void initParticlePosition(NBParticle3D* particle) override;
    /// The master's direction, and the master particle handed to the particle's "Slave" behaviours.
    void initParticleDirection(NBParticle3D* particle) override;

    /// One particle in this emitter's technique for the master's particle (when it came from the named
    /// master emitter, if one is named).
    void particleEmitted(NBParticleSystem3D* technique, NBParticle3D* particle) override;
    void particleExpired(NBParticleSystem3D* technique, NBParticle3D* particle) override;

    void setMasterTechniqueName(const std::string& name) { _masterTechniqueName = name; }
    const std::string& getMasterTechniqueName() const { return _masterTechniqueName; }
    /// Restricts the coupling to the master emitter of that name.
    void setMasterEmitterName(const std::string& name);
    const std::string& getMasterEmitterName() const { return _masterEmitterName; }
    bool isMasterEmitterNameSet() const { return _masterEmitterNameSet; }
    /// The master particle of the last emission (not owned), or null.
    NBParticle3D* getMasterParticle() const { return _masterParticle; }

protected:
    NBSlaveEmitter() = default;

    /// The first technique beside this emitter's own with the master's name, or null.
    NBParticleSystem3D* findMaster() const;

    NBParticle3D* _masterParticle = nullptr;
    // The technique of the last master particle, for the slave behaviours' coupling (not followed later).
    NBParticleSystem3D* _masterTechnique = nullptr;
    std::string _masterTechniqueName;
    std::string _masterEmitterName;
    Vec3 _masterPosition;
    Vec3 _masterDirection;
    bool _masterEmitterNameSet = false;
    // Set during this slave's own forced emission: two slaves that master each other's techniques
    // would otherwise call each other until the pools run dry, one stack frame per particle.
    bool _isEmitting = false;
};

} // namespace tessel
