// The "Entity" render: one 3D model per live particle, placed, turned and sized by the particle.
#pragma once

#include <string>
#include <vector>

#include "math/Vec3.h"
#include "nimbus/core/NBRender.h"

namespace tessel {

class Sprite3D;

class NBParticle3DModelRender : public NBRender {
public:
    /// A render of the model at `modelFile` with the texture at `texturePath` (the model's own when
    /// empty). The models are made at the first draw. Autoreleased; null when allocation fails.
    static NBParticle3DModelRender* create(const std::string& modelFile, const std::string& texturePath = "");

    /// Releases the models.
    ~NBParticle3DModelRender() override;

    /// Makes the models when there are none (one per quota slot), then visits one per live particle.
    /// A model that does not load makes the render invisible until the system restarts. Main thread.
    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system) override;
    NBRender* clone() override;

    const std::string& getModelFile() const { return _modelFile; }
    const std::string& getTextureFile() const { return _texFile; }
    const std::vector<Sprite3D*>& getModels() const { return _models; }
    /// The first model's box size, zero until the models are made.
    const Vec3& getModelSize() const { return _modelSize; }

protected:
    NBParticle3DModelRender();

    std::vector<Sprite3D*> _models;
    std::string _modelFile;
    std::string _texFile;
    Vec3 _modelSize;
};

} // namespace tessel
