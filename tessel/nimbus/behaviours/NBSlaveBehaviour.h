// The behaviour of script type "Slave": its particle moves exactly with a master particle of another
// technique, copying the master's position and direction every frame, until the master expires. The
// slave emitter gives each new slave particle its master.
#pragma once

#include <cstdint>
#include <memory>

#include "nimbus/core/NBBehaviour.h"

namespace tessel {

class NBSlaveBehaviour : public NBBehaviour {
public:
    /// A new slave behaviour without a master, autoreleased; null when memory runs out.
    static NBSlaveBehaviour* create();

    ~NBSlaveBehaviour() override;

    /// Copies the master's position and direction while the coupling holds; once it ends the particle
    /// moves on by its own direction.
    void updateBehaviour(NBParticle3D* particle, float deltaTime) override;
    /// A new slave behaviour with the base's attributes and no master.
    NBBehaviour* clone() override;

    /// Follow `master`, a live particle of `masterTechnique`. The coupling ends for good when the master
    /// expires, when its record is emitted again for another particle, or when the master technique
    /// gives its particles back or dies. Null ends it.
    void setMasterParticle(NBParticle3D* master, const NBParticleSystem3D* masterTechnique);
    /// The master being followed, or null once the coupling has ended.
    NBParticle3D* getMasterParticle() const { return _masterParticle; }

protected:
    NBSlaveBehaviour() = default;

    NBParticle3D* _masterParticle = nullptr;
    // The master record's emission count when it was given, and its technique's particle lifetime.
    uint32_t _masterEmissionCount = 0;
    std::weak_ptr<const void> _masterLifetime;
};

} // namespace tessel
