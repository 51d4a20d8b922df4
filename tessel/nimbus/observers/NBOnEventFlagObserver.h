// The observer of script type "OnEventFlag": holds for a particle that carries any of its event bits.
#pragma once

#include "nimbus/core/NBObserver.h"
#include <cstdint>

namespace tessel {

class NBOnEventFlagObserver : public NBObserver {
public:
    /// A new observer with its defaults, autoreleased; null when memory runs out.
    static NBOnEventFlagObserver* create();

    ~NBOnEventFlagObserver() override;

    bool observe(NBParticle3D* particle, float deltaTime) override;
    /// The base's copy, then the bits.
    void copyAttributesTo(NBObserver* observer) override;

    /// Bits of NBParticle3D::eventFlags (1 expired, 2 emitted, 4 collided).
    void setEventFlag(uint32_t eventFlag) { _eventFlag = eventFlag; }
    uint32_t getEventFlag() const { return _eventFlag; }

protected:
    NBOnEventFlagObserver() = default;

    uint32_t _eventFlag = 0;
};

} // namespace tessel
