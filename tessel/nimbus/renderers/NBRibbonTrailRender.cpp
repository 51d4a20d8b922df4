/*
 * Draws ribbons behind the live particles of a technique by giving them scene nodes that one
 * shared NBRibbonTrail follows. prepare builds the trail, a holding node and a pool of visual
 * data; render hands free visual data to particles, moves their nodes and draws; updateRender ages
 * the trail; unPrepare takes it all down. A particle record keeps its visual data once it has
 * some, while the chain goes back at expiry and is taken afresh when the record lives again. Until
 * prepare has found a technique with a parent, nothing is drawn.
 */
#include "nimbus/renderers/NBRibbonTrailRender.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "2d/Node.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "nimbus/core/NBParticle3D.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/core/NBRandom.h"
#include "nimbus/renderers/NBRibbonTrail.h"
#include "nimbus/renderers/NBRibbonTrailVisualData.h"

namespace tessel {

NBRibbonTrailRender* NBRibbonTrailRender::create(const std::string& texturePath) {
    auto* render = new (std::nothrow) NBRibbonTrailRender();
    if (render == nullptr) {
        return nullptr;
    }
    render->_texFile = texturePath;
    render->autorelease();
    return render;
}

NBRibbonTrailRender::NBRibbonTrailRender() : NBRender(false) {}

NBRibbonTrailRender::~NBRibbonTrailRender() {
    unPrepare();
}

NBRender* NBRibbonTrailRender::clone() {
    NBRibbonTrailRender* copy = create(_texFile);
    if (copy == nullptr) {
        return nullptr;
    }
    // Settings only: the copy has no trail, nodes or technique until its own prepare.
    NBRender::copyAttributesTo(copy);
    copy->_useVertexColours = _useVertexColours;
    copy->_maxChainElements = _maxChainElements;
    copy->setTrailLength(_trailLength);
    copy->setTrailWidth(_trailWidth);
    copy->_randomInitialColour = _randomInitialColour;
    copy->_initialColour = _initialColour;
    copy->_colourChange = _colourChange;
    return copy;
}

void NBRibbonTrailRender::prepare() {
    auto* technique = dynamic_cast<NBParticleSystem3D*>(_particleSystem);
    // With a trail in place a second call does nothing, so a new element count or colour reaches
    // the trail only through unPrepare and another prepare.
    if (technique == nullptr || _trail != nullptr) {
        return;
    }
    Node* parent = technique->getParent();
    if (parent == nullptr) {
        return;
    }
    _childNode = Node::create();
    if (_childNode == nullptr) {
        return;
    }
    _childNode->retain();
    parent->addChild(_childNode);
    _technique = technique;
    technique->addListener(this);

    // One chain per particle, as far as 16-bit indices reach: chains x elements x 2 vertices.
    const size_t elements = std::max<size_t>(_maxChainElements, 2);
    // The minimum of 2 elements above also keeps this divisor from being zero. With 10 elements a
    // chain takes 20 vertices, so reach is kMaxVertices / 20.
    const size_t reach = NBBillboardChain::kMaxVertices / (2 * elements);
    _quota = std::min<size_t>(technique->getParticleQuota(), reach);
    if (_quota < technique->getParticleQuota()) {
        log("nimbus: ribbon trail of technique '%s' follows %zu of its %u particles: 16-bit indices reach "
            "%zu chains of %zu elements",
            technique->getName().c_str(), _quota, technique->getParticleQuota(), reach, elements);
    }
    _trail = new (std::nothrow) NBRibbonTrail(_texFile, 20, 1, true, true);
    if (_trail == nullptr) {
        return;
    }
    // This has to come before the loop below, because it sizes the per-chain colours and widths
    // that the loop sets by index.
    _trail->setNumberOfChains(_quota);
    _trail->setMaxChainElements(elements);
    // With a y scale of 2 and a length set to 50 the trail is 100 long, and 10 elements then lie
    // 10 apart.
    _trail->setTrailLength(_rendererScale.y * (_setLength ? _trailLength : technique->getDefaultHeight()));
    _trail->setUseVertexColours(_useVertexColours);
    for (size_t i = 0; i < _quota; ++i) {
        Node* node = Node::create();
        if (node == nullptr) {
            break;
        }
        _childNode->addChild(node);
        auto* data = new (std::nothrow) NBRibbonTrailVisualData(node, _trail, i);
        // The node already hangs under _childNode, so unPrepare still removes it; the trail just
        // runs with fewer visual data than chains.
        if (data == nullptr) {
            break;
        }
        _allVisualData.push_back(data);
        _freeVisualData.push_back(data);
        // The colour belongs to chain i, not to a particle: whichever particle takes the chain
        // later gets the same one.
        if (_randomInitialColour) {
            const float r = nbRandUnitFloat();
            const float g = nbRandUnitFloat();
            const float b = nbRandUnitFloat();
            _trail->setInitialColour(i, r, g, b, 1.0f);
        } else {
            _trail->setInitialColour(i, _initialColour);
        }
        // At the default change of 0.5 per second, an alpha of 1 behind the head reaches 0 after
        // two seconds.
        _trail->setColourChange(i, _colourChange);
        _trail->setInitialWidth(i,
                                _rendererScale.x * (_setWidth ? _trailWidth : technique->getDefaultWidth()));
    }
    _trail->setParentNode(_childNode);
    _trail->setDepthTest(_depthTest);
    _trail->setDepthWrite(_depthWrite);
}

void NBRibbonTrailRender::unPrepare() {
    // Each part is tested by itself, so this also undoes a prepare that stopped halfway, and a
    // second call finds nothing left to do.
    if (_technique) {
        _technique->removeListener(this);
        // Records keep their visual data pointer for their life; the data goes now.
        _technique->forEachPool([this](ParticlePool& pool, NBParticle3D::ParticleType) {
            // Idle records are searched too, since an expired particle keeps its visual data. Only
            // pointers found in _allVisualData are cleared; others are not this render's.
            for (const ParticlePool::PoolList* list :
                 {&pool.getActiveDataList(), &pool.getUnActiveDataList()}) {
                for (Particle3D* record : *list) {
                    auto* particle = static_cast<NBParticle3D*>(record);
                    if (std::find(_allVisualData.begin(), _allVisualData.end(), particle->visualData) !=
                        _allVisualData.end()) {
                        particle->visualData = nullptr;
                    }
                }
            }
        });
        _technique = nullptr;
    }
    for (NBRibbonTrailVisualData* data : _allVisualData) {
        data->release();
    }
    _allVisualData.clear();
    _freeVisualData.clear();
    // The trail holds bare pointers to the followed nodes, so it is deleted before they are
    // removed.
    if (_trail) {
        _trail->setParentNode(nullptr);
        delete _trail;
        _trail = nullptr;
    }
    if (_childNode) {
        _childNode->removeAllChildren();
        _childNode->removeFromParentAndCleanup(true);
        _childNode->release();
        _childNode = nullptr;
    }
    _quota = 0;
}

void NBRibbonTrailRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system) {
    auto* technique = dynamic_cast<NBParticleSystem3D*>(system);
    if (!_isVisible || _trail == nullptr || technique == nullptr) {
        return;
    }
    // Emitted emitters and techniques trail too, from the same visual data as the visual particles.
    bool anyActive = false;
    technique->forEachPool([&](ParticlePool& pool, NBParticle3D::ParticleType) {
        anyActive = anyActive || !pool.empty();
        for (Particle3D* record : pool.getActiveDataList()) {
            followParticle(static_cast<NBParticle3D*>(record));
        }
    });
    if (anyActive) {
        _trail->render(renderer, transform, system);
    }
}

void NBRibbonTrailRender::followParticle(NBParticle3D* particle) {
    if (particle->visualData == nullptr && !_freeVisualData.empty()) {
        // Taken from the back: with a quota of 4 the first particle gets data 3, while addNode
        // gives its node the lowest free chain, 0. When none is left, the particle goes without a
        // ribbon.
        particle->visualData = _freeVisualData.back();
        _freeVisualData.pop_back();
    }
    auto* data = static_cast<NBRibbonTrailVisualData*>(particle->visualData);
    if (data == nullptr) {
        return;
    }
    // The node must be moved before it is shown: addNode starts the chain at the node, and a
    // reused record would otherwise begin its ribbon where the last particle ended.
    data->node->setPosition3D(particle->position);
    data->setVisible(true);
    // The width goes to the chain the node was given, which need not carry the data's number.
    if (particle->particleType == NBParticle3D::ParticleType::Visual && particle->ownDimensions &&
        data->addedToTrail) {
        _trail->setInitialWidth(_trail->getChainIndexForNode(data->node), particle->width);
    }
}

void NBRibbonTrailRender::updateRender(NBParticle3D*, float deltaSeconds, bool firstParticle) {
    // Once per technique step: per particle, every trail would move and fade once for each particle.
    if (_trail && firstParticle) {
        _trail->update(deltaSeconds);
    }
}

void NBRibbonTrailRender::particleEmitted(NBParticleSystem3D*, NBParticle3D*) {}

void NBRibbonTrailRender::particleExpired(NBParticleSystem3D*, NBParticle3D* particle) {
    // The pointer is looked up before the cast because only entries of _allVisualData are known to
    // be NBRibbonTrailVisualData.
    if (particle && particle->visualData &&
        std::find(_allVisualData.begin(), _allVisualData.end(), particle->visualData) !=
            _allVisualData.end()) {
        static_cast<NBRibbonTrailVisualData*>(particle->visualData)->setVisible(false);
    }
}

void NBRibbonTrailRender::notifyRescaled(const Vec3& scale) {
    NBRender::notifyRescaled(scale);
    if (_trail) {
        _trail->setTrailLength(scale.y * _trailLength);
        for (size_t i = 0; i < _trail->getNumberOfChains(); ++i) {
            _trail->setInitialWidth(i, scale.x * _trailWidth);
        }
    }
}

} // namespace tessel
