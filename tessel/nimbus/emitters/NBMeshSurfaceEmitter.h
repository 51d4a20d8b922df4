// The emitter of script type "MeshSurface": particles start on the triangles of a mesh, picked by a
// distribution mode, and may fly along the surface, corner or edge normals. Nothing fills the triangle
// list from the mesh name yet, so the emitter asks for no particles until a list has triangles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "math/Vec3.h"
#include "nimbus/core/NBEmitter.h"
#include "nimbus/emitters/NBMeshInfo.h"

namespace tessel {

class NBMeshSurfaceEmitter : public NBEmitter {
public:
    /// A new emitter with no mesh, mode 0 and scale (1, 1, 1), autoreleased; null when memory runs out.
    static NBMeshSurfaceEmitter* create();

    ~NBMeshSurfaceEmitter() override;

    /// The base's, then the triangle record is built again with the current mode while a mesh is named.
    void prepare() override;
    void unPrepare() override;
    /// None while there are no triangles (particles would start wherever their records last were);
    /// the base's count otherwise.
    unsigned int calculateRequestedParticles(float deltaTime) override;
    NBEmitter* clone() override;
    /// The base's settings, then the mesh name, mode and scale; the copy builds its own record when it
    /// is prepared.
    void copyAttributesTo(NBEmitter* emitter) override;
    void initParticlePosition(NBParticle3D* particle) override;
    /// Nothing when the position step already aimed the particle along a normal; the base's otherwise.
    void initParticleDirection(NBParticle3D* particle) override;

    /// Names the mesh; with `buildNow` the triangle record is made again at once.
    void setMeshName(const std::string& name, bool buildNow = true);
    const std::string& getMeshName() const { return _meshName; }
    /// A new, empty triangle record with the current mode in place of the old one.
    void build();
    void setDistribution(uint32_t distribution) { _distribution = distribution; }
    uint32_t getDistribution() const { return _distribution; }
    /// Kept and copied; positions are scaled by the emitter's scale instead.
    void setMeshScale(const Vec3& scale) { _meshScale = scale; }
    const Vec3& getMeshScale() const { return _meshScale; }
    /// The triangle record (owned), or null before a mesh is named.
    NBMeshInfo* getMeshInfo() const { return _meshInfo.get(); }

protected:
    NBMeshSurfaceEmitter() = default;

    std::string _meshName;
    Vec3 _meshScale{1.0f, 1.0f, 1.0f};
    uint32_t _distribution = NBMeshInfo::kHomogeneous;
    std::unique_ptr<NBMeshInfo> _meshInfo;
    size_t _triangleIndex = 0;
    bool _directionSet = false;
};

} // namespace tessel
