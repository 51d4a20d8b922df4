#include "nimbus/renderers/NBParticle3DModelRender.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "3d/Sprite3D.h"
#include "base/Log.h"
#include "math/AABB.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "nimbus/core/NBParticle3D.h"
#include "particle3d/ParticleSystem3D.h"

namespace tessel {

namespace {

// Bits of the parent flags a model visit gets: its transform and content changed.
constexpr uint32_t kModelVisitFlags = 3;

// A flat model has no size along an axis: such an axis is not scaled rather than scaled by infinity.
float sizeOrOne(float size) {
    return size > 0.0f ? size : 1.0f;
}

// A colour channel of 0..1 as a byte; out-of-range channels are held at the ends.
uint8_t channel(float value) {
    return static_cast<uint8_t>(std::min(std::max(value, 0.0f), 1.0f) * 255.0f);
}

} // namespace

NBParticle3DModelRender* NBParticle3DModelRender::create(const std::string& modelFile,
                                                         const std::string& texturePath) {
    auto* render = new (std::nothrow) NBParticle3DModelRender();
    if (render == nullptr) {
        return nullptr;
    }
    render->_modelFile = modelFile;
    render->_texFile = texturePath;
    render->autorelease();
    return render;
}

NBParticle3DModelRender::NBParticle3DModelRender() : NBRender(true) {}

NBParticle3DModelRender::~NBParticle3DModelRender() {
    for (Sprite3D* model : _models) {
        model->release();
    }
}

NBRender* NBParticle3DModelRender::clone() {
    NBParticle3DModelRender* copy = create(_modelFile, _texFile);
    if (copy) {
        NBRender::copyAttributesTo(copy);
    }
    return copy;
}

void NBParticle3DModelRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system) {
    if (!_isVisible || system == nullptr) {
        return;
    }
    if (_models.empty()) {
        for (unsigned int i = 0; i < system->getParticleQuota(); ++i) {
            Sprite3D* model = Sprite3D::create(_modelFile);
            // One file for every slot: when it does not load once it will not load for the others, and
            // the failure is logged once.
            if (model == nullptr) {
                break;
            }
            if (!_texFile.empty()) {
                model->setTexture(_texFile);
            }
            model->setBlendFunc(system->getBlendFunc());
            model->setCullFaceEnabled(false);
            model->retain();
            _models.push_back(model);
        }
        if (_models.empty()) {
            log("nimbus: entity render of model '%s' has no model to draw; hidden until the system restarts",
                _modelFile.c_str());
            _isVisible = false;
            return;
        }
        const AABB& box = _models.front()->getAABB();
        _modelSize = box.max - box.min;
    }

    Quaternion turn;
    transform.getRotation(&turn);
    size_t place = 0;
    const ParticlePool::PoolList active = system->getParticlePool().getActiveDataList();
    for (Particle3D* record : active) {
        if (place >= _models.size()) {
            break;
        }
        auto* particle = static_cast<NBParticle3D*>(record);
        Sprite3D* model = _models[place++];
        const Quaternion q = turn * particle->orientation;
        Mat4 rotation;
        Mat4::createRotation(q, &rotation);
        Mat4 scale;
        Mat4::createScale(particle->width / sizeOrOne(_modelSize.x),
                          particle->height / sizeOrOne(_modelSize.y),
                          particle->depth / sizeOrOne(_modelSize.z), &scale);
        Mat4 matrix = rotation * scale;
        matrix.m[12] = particle->position.x;
        matrix.m[13] = particle->position.y;
        matrix.m[14] = particle->position.z;
        if (model->getCameraMask() != system->getCameraMask()) {
            model->setCameraMask(system->getCameraMask(), true);
        }
        model->setColor(
            ColorRGB(channel(particle->color.x), channel(particle->color.y), channel(particle->color.z)));
        model->setOpacity(channel(particle->color.w));
        model->visit(renderer, matrix, kModelVisitFlags);
    }
}

} // namespace tessel
