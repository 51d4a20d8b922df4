// The "Sphere" render: one UV sphere per live particle, turned by the particle's orientation and sized
// by its width; the particle's rotation turns its texture coordinates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nimbus/renderers/NBParticle3DEntityRender.h"

namespace tessel {

class NBSphereRender : public NBParticle3DEntityRender {
public:
    /// A sphere render of 16 rings and 16 slices drawing with the texture at `texturePath` (untextured
    /// when empty or not loading). Autoreleased; null when allocation fails.
    static NBSphereRender* create(const std::string& texturePath = "");

    /// Builds and queues the spheres of the technique's live particles. Main thread.
    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system) override;
    NBRender* clone() override;

    /// Vertices of one sphere: (rings + 1) (slices + 1).
    unsigned int verticesPerSphere() const;
    /// Indices of one sphere: rings (slices + 1) 6.
    unsigned int indicesPerSphere() const;
    uint16_t getNumberOfRings() const { return _numberOfRings; }
    uint16_t getNumberOfSlices() const { return _numberOfSlices; }

protected:
    NBSphereRender();
    /// The unit sphere and the indices of every slot.
    void buildTemplate(unsigned int slots);

    uint16_t _numberOfRings = 16;
    uint16_t _numberOfSlices = 16;
    std::vector<VertexInfo> _vertexTemplate;
};

} // namespace tessel
