// The "Box" render: one axis-aligned box of 12 triangles per live particle, sized by the particle; the
// particle's rotation turns only its texture coordinates.
#pragma once

#include <string>

#include "nimbus/renderers/NBParticle3DEntityRender.h"

namespace tessel {

class NBParticle3DBoxRender : public NBParticle3DEntityRender {
public:
    /// A box render drawing with the texture at `texturePath` (untextured when empty or not loading).
    /// Autoreleased; null when allocation fails.
    static NBParticle3DBoxRender* create(const std::string& texturePath = "");

    /// Builds and queues the boxes of the technique's live particles. Main thread.
    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system) override;
    NBRender* clone() override;

protected:
    NBParticle3DBoxRender();
};

} // namespace tessel
