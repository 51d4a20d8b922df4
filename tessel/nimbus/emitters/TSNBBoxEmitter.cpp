/*
 * Gives each new particle a random start inside a box. The setters keep every half-extent at half
 * its size, and the position draw uses only the half-extents and the emitter's scale. Cloning goes
 * through create and copyAttributesTo, so a field added here must be copied there too.
 */
#include "nimbus/emitters/TSNBBoxEmitter.h"

#include <new>

#include "nimbus/core/NBRandom.h"

namespace tessel {

namespace {

/// A rand fraction mapped to [-1, 1).
float boxSignedUnit() {
    // A draw of 0 gives -1, 0.5 gives 0 and 0.75 gives 0.5.
    return static_cast<float>(2.0 * nbRandUnitRandom() - 1.0);
}

} // namespace

TSNBBoxEmitter* TSNBBoxEmitter::create() {
    auto* emitter = new (std::nothrow) TSNBBoxEmitter();
    if (emitter) {
        emitter->autorelease();
    }
    return emitter;
}

TSNBBoxEmitter::~TSNBBoxEmitter() = default;

NBEmitter* TSNBBoxEmitter::clone() {
    TSNBBoxEmitter* copy = create();
    if (copy) {
        copyAttributesTo(copy);
    }
    return copy;
}

void TSNBBoxEmitter::copyAttributesTo(NBEmitter* emitter) {
    NBEmitter::copyAttributesTo(emitter);
    // A target of another emitter type keeps just the base settings copied above.
    auto* box = dynamic_cast<TSNBBoxEmitter*>(emitter);
    if (box == nullptr) {
        return;
    }
    box->_boxWidth = _boxWidth;
    box->_boxHeight = _boxHeight;
    box->_boxDepth = _boxDepth;
    box->_xRange = _xRange;
    box->_yRange = _yRange;
    box->_zRange = _zRange;
}

void TSNBBoxEmitter::initParticlePosition(NBParticle3D* particle) {
    const Vec3 derived = getDerivedPosition();
    const Vec3& s = _emitterScale;
    // Drawn for x, then y, then z.
    const float x = boxSignedUnit() * _xRange * s.x;
    const float y = boxSignedUnit() * _yRange * s.y;
    const float z = boxSignedUnit() * _zRange * s.z;
    // Scaling comes before the turn, so it acts along the box's own axes. With a width of 100, an
    // x scale of 2 and a signed draw of 0.5, the x offset is 0.5 * 50 * 2 = 50.
    particle->position = derived + rotateByTechnique(Vec3(x, y, z));
    particle->initialPosition = particle->position;
}

void TSNBBoxEmitter::setBoxWidth(float width) {
    // Size and half-extent change together because positions are drawn from _xRange alone; a width
    // of 30 gives 15.
    _boxWidth = width;
    _xRange = width * 0.5f;
}

void TSNBBoxEmitter::setBoxHeight(float height) {
    _boxHeight = height;
    _yRange = height * 0.5f;
}

void TSNBBoxEmitter::setBoxDepth(float depth) {
    _boxDepth = depth;
    _zRange = depth * 0.5f;
}

} // namespace tessel
