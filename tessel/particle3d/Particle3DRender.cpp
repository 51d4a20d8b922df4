/*
 * Holds the GL state of a render in one reference-counted block, beside plain members that a copy
 * takes along. Every setter skips the block when none could be made, so such a render still keeps
 * its flags.
 */
#include "particle3d/Particle3DRender.h"

#include "base/Macros.h"

namespace tessel {

Particle3DRender::Particle3DRender() {
    _stateBlock = RenderState::StateBlock::create();
    TS_FAIL_IF(_stateBlock == nullptr, , "particle3d: no state block for a render");
    // Balanced by the release in the destructor, or by the one in copyAttributesTo when another
    // render's block takes this one's place.
    _stateBlock->retain();
    _stateBlock->setCullFace(false);
    _stateBlock->setCullFaceSide(GL_BACK);
    _stateBlock->setDepthTest(false);
    _stateBlock->setDepthWrite(false);
    _stateBlock->setBlend(true);
}

Particle3DRender::~Particle3DRender() {
    TS_SAFE_RELEASE(_stateBlock);
}

void Particle3DRender::notifyStart() {
    _isVisible = true;
}

void Particle3DRender::notifyStop() {
    _isVisible = false;
}

void Particle3DRender::notifyRescaled(const Vec3& scale) {
    _rendererScale = scale;
}

void Particle3DRender::copyAttributesTo(Particle3DRender* render) const {
    if (render == nullptr || render == this) {
        return;
    }
    // If both renders already share the block, the retain and the release cancel out. Once shared,
    // setDepthTest on either render changes the block both draw with, but only its own flag.
    TS_SAFE_RETAIN(_stateBlock);
    TS_SAFE_RELEASE(render->_stateBlock);
    render->_stateBlock = _stateBlock;
    render->_isVisible = _isVisible;
    render->_rendererScale = _rendererScale;
    render->_depthTest = _depthTest;
    render->_depthWrite = _depthWrite;
}

void Particle3DRender::setDepthTest(bool enabled) {
    _depthTest = enabled;
    if (_stateBlock) {
        _stateBlock->setDepthTest(enabled);
    }
}

void Particle3DRender::setDepthWrite(bool enabled) {
    _depthWrite = enabled;
    if (_stateBlock) {
        _stateBlock->setDepthWrite(enabled);
    }
}

void Particle3DRender::setBlendFunc(const BlendFunc& blendFunc) {
    if (_stateBlock) {
        _stateBlock->setBlendFunc(blendFunc);
    }
}

} // namespace tessel
