// A beam's own state, handed to a particle while it lives: the chain it draws on, its intermediate
// points and the targets they wander to.
#pragma once

#include <cstddef>

#include "base/Ref.h"
#include "math/Vec3.h"

namespace tessel {

class NBBillboardChain;

class NBParticle3DBeamVisualData : public Ref {
public:
    /// Intermediate points a beam can have.
    static constexpr size_t kMaxSegments = 100;

    NBParticle3DBeamVisualData(size_t chainIndex, NBBillboardChain* chain)
        : chainIndex(chainIndex), chain(chain) {}

    /// Shown: every element of the beam's chain gets `width`; hidden: width 0.
    void setVisible(bool visible, float width);

    size_t chainIndex = 0;
    /// Current intermediate points, relative to the technique.
    Vec3 half[kMaxSegments];
    /// Their targets.
    Vec3 destinationHalf[kMaxSegments];
    /// Seconds left until new targets.
    float timeSinceLastUpdate = 0.0f;
    NBBillboardChain* chain = nullptr;
};

} // namespace tessel
