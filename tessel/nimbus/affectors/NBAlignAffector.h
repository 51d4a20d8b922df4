// "Align": points each particle at the one processed before it, and can stretch it to reach that one.
#pragma once

#include "nimbus/core/NBAffector.h"

namespace tessel {

class NBAlignAffector : public NBAffector {
public:
    /// No resizing; autoreleased, null when memory runs out.
    static NBAlignAffector* create();
    ~NBAlignAffector() override;

    /// The orientation's x, y, z become the unit direction to the previous particle (w is kept); with
    /// resize, the height becomes the distance to it. The frame's first particle faces itself: zero.
    void updateParticle(NBParticle3D* particle, float deltaTime) override;
    void firstParticleUpdate(NBParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(NBAffector* affector) override;

    void setResize(bool resize) { _resize = resize; }
    bool isResize() const { return _resize; }

private:
    NBAlignAffector() = default;

    bool _resize = false;
    /// The particle processed last this frame; set by firstParticleUpdate before its first use.
    NBParticle3D* _previousParticle = nullptr;
};

} // namespace tessel
