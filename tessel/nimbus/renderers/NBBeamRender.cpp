/*
 * Draws a beam from the particle system to each particle that holds a visual data record.
 * prepare() builds a shared chain and a pool of records, one for each strip in the chain; emission
 * takes a record from the pool and expiry puts it back. Each update moves the record's
 * intermediate points, and render() runs a spline through them and writes the result into the
 * chain. The points are kept relative to the system's position, which is added when drawing.
 * Settings that shape the chain must be made before prepare().
 */
#include "nimbus/renderers/NBBeamRender.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "base/Log.h"
#include "nimbus/core/NBParticle3D.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/core/NBRandom.h"
#include "nimbus/core/NBSimpleSpline.h"
#include "nimbus/renderers/NBBillboardChain.h"
#include "nimbus/renderers/NBParticle3DBeamVisualData.h"

namespace tessel {

NBBeamRender* NBBeamRender::create(const std::string& texturePath) {
    auto* render = new (std::nothrow) NBBeamRender();
    if (render == nullptr) {
        return nullptr;
    }
    render->_texFile = texturePath;
    render->autorelease();
    return render;
}

NBBeamRender::NBBeamRender() : NBRender(true) {}

NBBeamRender::~NBBeamRender() {
    unPrepare();
}

// Settings are copied, but the chain, the records and the link to a system are not, so the copy
// needs its own prepare().
NBRender* NBBeamRender::clone() {
    NBBeamRender* copy = create(_texFile);
    if (copy == nullptr) {
        return nullptr;
    }
    NBRender::copyAttributesTo(copy);
    copy->setUseVertexColours(_useVertexColours);
    copy->_maxChainElements = _maxChainElements;
    copy->_updateInterval = _updateInterval;
    copy->_deviation = _deviation;
    copy->_numberOfSegments = _numberOfSegments;
    copy->_jump = _jump;
    copy->_texCoordDirection = _texCoordDirection;
    return copy;
}

// updateRender() and render() index the record's point arrays up to this count, so the limit
// bounds those accesses too.
void NBBeamRender::setNumberOfSegments(size_t count) {
    if (count > NBParticle3DBeamVisualData::kMaxSegments) {
        log("nimbus: beam of %zu segments cut to %zu", count, NBParticle3DBeamVisualData::kMaxSegments);
        count = NBParticle3DBeamVisualData::kMaxSegments;
    }
    _numberOfSegments = count;
}

// Vertex colours and texture coordinates exclude each other on the chain. Before prepare() the
// choice is merely stored, and prepare() calls this again once the chain exists.
void NBBeamRender::setUseVertexColours(bool use) {
    _useVertexColours = use;
    if (_chain) {
        _chain->setUseVertexColours(use);
        _chain->setUseTextureCoords(!use);
    }
}

// A particle's visualData may belong to another renderer. The pointer is looked up in the set of
// own records before the cast, without being dereferenced, so foreign data yields null.
NBParticle3DBeamVisualData* NBBeamRender::ownData(const NBParticle3D* particle) const {
    if (particle == nullptr || particle->visualData == nullptr ||
        _ownedVisualData.count(particle->visualData) == 0) {
        return nullptr;
    }
    return static_cast<NBParticle3DBeamVisualData*>(particle->visualData);
}

void NBBeamRender::prepare() {
    auto* technique = dynamic_cast<NBParticleSystem3D*>(_particleSystem);
    // An existing chain means the render is already prepared; going on would register the listener
    // twice and lose the old chain.
    if (technique == nullptr || _chain != nullptr) {
        return;
    }
    _technique = technique;
    technique->addListener(this);
    // One chain per particle, as far as 16-bit indices reach: chains x elements x 2 vertices.
    const size_t reach = NBBillboardChain::kMaxVertices / (2 * std::max<size_t>(_maxChainElements, 1));
    // With the default 10 elements a beam takes 20 vertices, so reach is kMaxVertices / 20, and
    // the smaller of reach and the particle quota is used. A setting of zero elements counts as
    // one to avoid dividing by zero.
    _quota = std::min<size_t>(technique->getParticleQuota(), reach);
    if (_quota < technique->getParticleQuota()) {
        log("nimbus: beam render of technique '%s' draws %zu of its %u particles: 16-bit indices reach %zu "
            "beams of %zu elements",
            technique->getName().c_str(), _quota, technique->getParticleQuota(), reach, _maxChainElements);
    }
    _chain = new (std::nothrow) NBBillboardChain(_texFile, 20, 1, true, true, true);
    if (_chain == nullptr) {
        return;
    }
    _chain->setDynamic(true);
    _chain->setNumberOfChains(_quota);
    _chain->setMaxChainElements(_maxChainElements);
    _chain->setTextureCoordDirection(_texCoordDirection);
    // Repeats the stored choice now that there is a chain to receive it.
    setUseVertexColours(_useVertexColours);
    _chain->setOtherTextureCoordRange(0.0f, 1.0f);
    _chain->setDepthTest(_depthTest);
    _chain->setDepthWrite(_depthWrite);
    const float width = _rendererScale.x * technique->getDefaultWidth();
    for (size_t i = 0; i < _quota; ++i) {
        // Each strip is filled with placeholder elements up front, because render() reads and
        // overwrites elements by index and does not add any.
        for (size_t e = 0; e < _maxChainElements; ++e) {
            _chain->addChainElement(i, NBBillboardChain::Element(Vec3(), width, 0.0f,
                                                                 Vec4(1.0f, 1.0f, 1.0f, 1.0f), Quaternion()));
        }
        auto* data = new (std::nothrow) NBParticle3DBeamVisualData(i, _chain);
        if (data == nullptr) {
            // The records made so far stay usable; particles that find the pool empty get no beam.
            break;
        }
        // The first list keeps every record for the final release, the second holds those ready
        // for use, and the set answers ownData().
        _allVisualData.push_back(data);
        _freeVisualData.push_back(data);
        _ownedVisualData.insert(data);
    }
}

void NBBeamRender::unPrepare() {
    if (_technique) {
        _technique->removeListener(this);
        // Records keep their visual data pointer for their life; the data goes now.
        ParticlePool& pool = _technique->getParticlePool();
        for (const ParticlePool::PoolList* list : {&pool.getActiveDataList(), &pool.getUnActiveDataList()}) {
            for (Particle3D* record : *list) {
                auto* particle = static_cast<NBParticle3D*>(record);
                // ownData() needs the set still filled, so this pass must come before the
                // containers are cleared. Other renderers' data is left in place.
                if (ownData(particle)) {
                    particle->visualData = nullptr;
                }
            }
        }
        _technique = nullptr;
    }
    for (NBParticle3DBeamVisualData* data : _allVisualData) {
        data->release();
    }
    _allVisualData.clear();
    _freeVisualData.clear();
    _ownedVisualData.clear();
    // The records were given a pointer to this chain, so they are released before it is deleted.
    delete _chain;
    _chain = nullptr;
    _quota = 0;
}

void NBBeamRender::particleEmitted(NBParticleSystem3D* technique, NBParticle3D* particle) {
    // A particle that already carries visual data keeps it, even if it comes from another
    // renderer. With the pool empty the particle lives on without a beam.
    if (particle == nullptr || particle->visualData != nullptr || _freeVisualData.empty() ||
        particle->particleType != NBParticle3D::ParticleType::Visual) {
        return;
    }
    NBParticle3DBeamVisualData* data = _freeVisualData.back();
    _freeVisualData.pop_back();
    particle->visualData = data;
    data->setVisible(true, _rendererScale.x * (technique ? technique->getDefaultWidth() : 0.0f));
}

void NBBeamRender::particleExpired(NBParticleSystem3D*, NBParticle3D* particle) {
    NBParticle3DBeamVisualData* data = ownData(particle);
    if (data == nullptr) {
        return;
    }
    data->setVisible(false, 0.0f);
    // Clearing the particle's pointer goes with returning the record; otherwise the next particle
    // to take it would share its beam with this one.
    _freeVisualData.push_back(data);
    particle->visualData = nullptr;
}

void NBBeamRender::updateRender(NBParticle3D* particle, float deltaSeconds, bool) {
    NBParticle3DBeamVisualData* data = ownData(particle);
    if (data == nullptr || _technique == nullptr) {
        return;
    }
    const size_t segments = _numberOfSegments;
    // Despite its name this counts down to the next choice of targets.
    data->timeSinceLastUpdate -= deltaSeconds;
    if (data->timeSinceLastUpdate < 0.0f) {
        const Vec3 end = particle->position - _technique->getDerivedPosition();
        for (size_t i = 0; i < segments; ++i) {
            const float x = nbRandUnitFloat() * 2.0f - 1.0f;
            const float y = nbRandUnitFloat() * 2.0f - 1.0f;
            const float z = nbRandUnitFloat() * 2.0f - 1.0f;
            Vec3 push;
            // The cross product with a random vector is perpendicular to the beam, so the push
            // moves a point sideways and not along it. Normalising makes _deviation the distance
            // before the renderer's scale is applied.
            Vec3::cross(end, Vec3(x, y, z), &push);
            push.normalize();
            // The points divide the beam evenly before the push: two segments sit at 1/3 and 2/3
            // of its length.
            data->destinationHalf[i] =
                end * (static_cast<float>(i + 1) / static_cast<float>(segments + 1)) +
                Vec3(_rendererScale.x * _deviation * push.x, _rendererScale.y * _deviation * push.y,
                     _rendererScale.z * _deviation * push.z);
        }
        // Adding the interval instead of assigning it keeps the overshoot: 0.01 s left and a 0.016
        // s step give -0.006, then 0.094 with an interval of 0.1.
        data->timeSinceLastUpdate += _updateInterval;
    }
    for (size_t i = 0; i < segments; ++i) {
        if (_jump) {
            data->half[i] = data->destinationHalf[i];
        } else {
            // Covers a share of the remaining gap equal to the frame time: a gap of 100 shrinks by
            // 1.6 in a 0.016 s frame, so the point slows as it nears its target.
            data->half[i] += (data->destinationHalf[i] - data->half[i]) * deltaSeconds;
        }
    }
}

void NBBeamRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system) {
    if (!_isVisible || _chain == nullptr || _technique == nullptr || system == nullptr ||
        system->getAliveParticleCount() == 0) {
        return;
    }
    // The beam's points are relative to the technique; the chain's vertices are drawn in the world.
    const Vec3 origin = _technique->getDerivedPosition();
    // setMaxChainElements() does not resize an existing chain, so the count must still be the one
    // prepare() filled it with.
    const size_t elements = _maxChainElements;
    NBSimpleSpline spline;
    for (Particle3D* record : system->getParticlePool().getActiveDataList()) {
        auto* particle = static_cast<NBParticle3D*>(record);
        NBParticle3DBeamVisualData* data = ownData(particle);
        if (data == nullptr) {
            continue;
        }
        // The spline is reused between particles and has to be emptied first. It starts at the
        // zero vector, which is the system's own position, and ends at the particle.
        spline.clear();
        spline.addPoint(Vec3());
        for (size_t i = 0; i < _numberOfSegments; ++i) {
            spline.addPoint(data->half[i]);
        }
        spline.addPoint(particle->position - origin);
        for (size_t i = 0; i < elements; ++i) {
            // Starting from the stored element preserves the fields not set here. The width also
            // stays as it was unless the particle has its own dimensions.
            NBBillboardChain::Element element = _chain->getChainElement(data->chainIndex, i);
            if (particle->ownDimensions) {
                element.width = _rendererScale.x * particle->width;
            }
            element.position =
                spline.interpolate(static_cast<float>(i) / static_cast<float>(elements)) + origin;
            element.colour = particle->color;
            _chain->updateChainElement(data->chainIndex, i, element);
        }
    }
    _chain->render(renderer, transform, system);
}

} // namespace tessel
