/*
 * Applies fixed-function GL state while keeping a process-wide mirror of it, s_defaultState, to
 * skip calls that would change nothing. Setters on a block only change its fields and bits;
 * bindNoRestore and restore make the GL calls and update the mirror with them. RenderState::bind
 * gathers the bits of the whole parent chain, restores what the chain leaves unset, then applies
 * the blocks from the root down. The mirror must exist before a block is bound, and code that
 * changes these states directly has to record the change there too.
 */
#include "renderer/RenderState.h"

#include "base/Macros.h"
#include "platform/GLCheck.h"
#include "renderer/GLCapability.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"

namespace tessel {

namespace {

// The mirror of GL's state between draws; one reference held from initialize to finalize.
RenderState::StateBlock* s_defaultState = nullptr;

} // namespace

// ---- StateBlock ----

RenderState::StateBlock* RenderState::StateBlock::create() {
    auto* block = new StateBlock();
    // The caller must retain the block to keep it beyond the current autorelease pool.
    block->autorelease();
    return block;
}

RenderState::StateBlock::~StateBlock() = default;

void RenderState::StateBlock::setBit(int64_t* bits, int64_t bit, bool isSet) {
    if (isSet) {
        *bits |= bit;
    } else {
        *bits &= ~bit;
    }
}

void RenderState::StateBlock::bind() {
    // Passing the block's own bits spares the states that the next call sets anyway from a
    // needless reset.
    restore(_bits);
    bindNoRestore();
}

void RenderState::StateBlock::bindNoRestore() {
    StateBlock* d = s_defaultState;
    TS_ASSERT(d != nullptr, "StateBlock::bindNoRestore before RenderState::initialize()");

    // Each state below passes the same two tests: the block must set it, and the mirror must hold
    // another value. A clear bit means no opinion, so an ancestor's value stays.
    if ((_bits & kBlend) && _blendEnabled != d->_blendEnabled) {
        enableOrDisable(GL_BLEND, _blendEnabled);
        d->_blendEnabled = _blendEnabled;
    }
    if ((_bits & kBlendFunc) && (_blendSrc != d->_blendSrc || _blendDst != d->_blendDst)) {
        // Goes through GLStateCache so that its record of the factors agrees with the mirror.
        GLStateCache::blendFunc(_blendSrc, _blendDst);
        d->_blendSrc = _blendSrc;
        d->_blendDst = _blendDst;
    }
    if ((_bits & kCullFace) && _cullFaceEnabled != d->_cullFaceEnabled) {
        enableOrDisable(GL_CULL_FACE, _cullFaceEnabled);
        d->_cullFaceEnabled = _cullFaceEnabled;
    }
    if ((_bits & kCullFaceSide) && _cullFaceSide != d->_cullFaceSide) {
        TS_GL_CHECK(glCullFace(_cullFaceSide));
        d->_cullFaceSide = _cullFaceSide;
    }
    if ((_bits & kFrontFace) && _frontFace != d->_frontFace) {
        TS_GL_CHECK(glFrontFace(_frontFace));
        d->_frontFace = _frontFace;
    }
    if ((_bits & kDepthTest) && _depthTestEnabled != d->_depthTestEnabled) {
        enableOrDisable(GL_DEPTH_TEST, _depthTestEnabled);
        d->_depthTestEnabled = _depthTestEnabled;
    }
    if ((_bits & kDepthWrite) && _depthWriteEnabled != d->_depthWriteEnabled) {
        TS_GL_CHECK(glDepthMask(_depthWriteEnabled ? GL_TRUE : GL_FALSE));
        d->_depthWriteEnabled = _depthWriteEnabled;
    }
    if ((_bits & kDepthFunc) && _depthFunction != d->_depthFunction) {
        TS_GL_CHECK(glDepthFunc(_depthFunction));
        d->_depthFunction = _depthFunction;
    }
    // Bits are only added here, even where the value already matched, so that a later restore
    // knows which states to put back.
    d->_bits |= _bits;
}

void RenderState::StateBlock::restore(int64_t overrideBits) {
    StateBlock* d = s_defaultState;
    // Nothing to do when the mirror's bits all lie within the override. With override 5, mirror
    // bits 4 give 5 and return; mirror bits 20 give 21, and only bit 16, depth writing, is
    // restored below.
    if (d == nullptr || (overrideBits | d->_bits) == overrideBits) {
        return;
    }
    auto needsRestore = [&](int64_t bit) { return (d->_bits & bit) && !(overrideBits & bit); };

    if (needsRestore(kBlend)) {
        TS_GL_CHECK(glEnable(GL_BLEND));
        d->_blendEnabled = true;
        // Dropping the bit along with the value marks the state as default, so the next restore
        // does not repeat the call.
        d->_bits &= ~kBlend;
    }
    if (needsRestore(kBlendFunc)) {
        // The state cache takes (GL_ONE, GL_ZERO) as "blending off" and leaves GL's factors alone; set them
        // too, or enabling blending later would blend with the old factors while every record says
        // (GL_ONE, GL_ZERO).
        GLStateCache::blendFunc(GL_ONE, GL_ZERO);
        TS_GL_CHECK(glBlendFunc(GL_ONE, GL_ZERO));
        d->_blendSrc = GL_ONE;
        d->_blendDst = GL_ZERO;
        d->_bits &= ~kBlendFunc;
    }
    if (needsRestore(kCullFace)) {
        TS_GL_CHECK(glDisable(GL_CULL_FACE));
        d->_cullFaceEnabled = false;
        d->_bits &= ~kCullFace;
    }
    if (needsRestore(kCullFaceSide)) {
        TS_GL_CHECK(glCullFace(GL_BACK));
        d->_cullFaceSide = GL_BACK;
        d->_bits &= ~kCullFaceSide;
    }
    if (needsRestore(kFrontFace)) {
        TS_GL_CHECK(glFrontFace(GL_CCW));
        d->_frontFace = GL_CCW;
        d->_bits &= ~kFrontFace;
    }
    if (needsRestore(kDepthTest)) {
        TS_GL_CHECK(glEnable(GL_DEPTH_TEST));
        d->_depthTestEnabled = true;
        d->_bits &= ~kDepthTest;
    }
    if (needsRestore(kDepthWrite)) {
        // Off is the block default, so a render state that writes depth has to set kDepthWrite
        // itself.
        TS_GL_CHECK(glDepthMask(GL_FALSE));
        d->_depthWriteEnabled = false;
        d->_bits &= ~kDepthWrite;
    }
    if (needsRestore(kDepthFunc)) {
        TS_GL_CHECK(glDepthFunc(GL_LESS));
        d->_depthFunction = GL_LESS;
        d->_bits &= ~kDepthFunc;
    }
}

void RenderState::StateBlock::cloneInto(StateBlock* other) const {
    other->_cullFaceEnabled = _cullFaceEnabled;
    other->_depthTestEnabled = _depthTestEnabled;
    other->_depthWriteEnabled = _depthWriteEnabled;
    other->_depthFunction = _depthFunction;
    other->_blendEnabled = _blendEnabled;
    other->_blendSrc = _blendSrc;
    other->_blendDst = _blendDst;
    other->_cullFaceSide = _cullFaceSide;
    other->_frontFace = _frontFace;
    other->_stencilTestEnabled = _stencilTestEnabled;
    other->_stencilWrite = _stencilWrite;
    other->_stencilFunction = _stencilFunction;
    other->_stencilFunctionRef = _stencilFunctionRef;
    other->_stencilFunctionMask = _stencilFunctionMask;
    other->_stencilOpSfail = _stencilOpSfail;
    other->_stencilOpDpfail = _stencilOpDpfail;
    other->_stencilOpDppass = _stencilOpDppass;
    // The bits are replaced, not merged, so they keep matching the values copied above.
    other->_bits = _bits;
}

void RenderState::StateBlock::setBlend(bool enabled) {
    _blendEnabled = enabled;
    // Blending on is the default, so the bit records the off case: setBlend(false) sets kBlend,
    // setBlend(true) clears it.
    setBit(&_bits, kBlend, !enabled);
}

void RenderState::StateBlock::updateBlendFuncBit() {
    // Both factors count: (GL_ONE, GL_ONE) sets the bit, and changing the destination to GL_ZERO
    // clears it again.
    setBit(&_bits, kBlendFunc, !(_blendSrc == GL_ONE && _blendDst == GL_ZERO));
}

void RenderState::StateBlock::setBlendSrc(GLenum source) {
    _blendSrc = source;
    updateBlendFuncBit();
}

void RenderState::StateBlock::setBlendDst(GLenum destination) {
    _blendDst = destination;
    updateBlendFuncBit();
}

void RenderState::StateBlock::setBlendFunc(const BlendFunc& blendFunc) {
    _blendSrc = blendFunc.src;
    _blendDst = blendFunc.dst;
    updateBlendFuncBit();
}

void RenderState::StateBlock::setCullFace(bool enabled) {
    _cullFaceEnabled = enabled;
    setBit(&_bits, kCullFace, enabled);
}

void RenderState::StateBlock::setCullFaceSide(GLenum side) {
    _cullFaceSide = side;
    setBit(&_bits, kCullFaceSide, side != GL_BACK);
}

void RenderState::StateBlock::setFrontFace(GLenum winding) {
    _frontFace = winding;
    setBit(&_bits, kFrontFace, winding != GL_CCW);
}

void RenderState::StateBlock::setDepthTest(bool enabled) {
    _depthTestEnabled = enabled;
    setBit(&_bits, kDepthTest, !enabled);
}

void RenderState::StateBlock::setDepthWrite(bool enabled) {
    _depthWriteEnabled = enabled;
    setBit(&_bits, kDepthWrite, enabled);
}

void RenderState::StateBlock::setDepthFunction(GLenum function) {
    _depthFunction = function;
    setBit(&_bits, kDepthFunc, function != GL_LESS);
}

// ---- RenderState ----

void RenderState::initialize() {
    // A repeated call keeps the existing mirror with its recorded values and bits.
    if (s_defaultState == nullptr) {
        s_defaultState = new StateBlock();
    }
}

void RenderState::finalize() {
    // From here on restore returns at once, and bindNoRestore fails its assertion until initialize
    // runs again.
    TS_SAFE_RELEASE_NULL(s_defaultState);
}

RenderState::StateBlock* RenderState::getDefaultStateBlock() {
    return s_defaultState;
}

// Made with new and not create(), as this object owns the reference and releases it in the
// destructor.
RenderState::RenderState() : _state(new StateBlock()) {}

RenderState::~RenderState() {
    TS_SAFE_RELEASE(_state);
    TS_SAFE_RELEASE(_texture);
}

void RenderState::setTexture(Texture2D* texture) {
    if (texture != _texture) {
        // Retained before the old texture is released, in case the old one holds the last
        // reference to the new.
        TS_SAFE_RETAIN(texture);
        TS_SAFE_RELEASE(_texture);
        _texture = texture;
    }
}

void RenderState::setStateBlock(StateBlock* state) {
    if (state == _state) {
        return;
    }
    TS_SAFE_RETAIN(state);
    TS_SAFE_RELEASE(_state);
    _state = state;
}

void RenderState::bind(Pass* /*pass: the caller, which is this render state*/) {
    // Only this level's texture is considered, not a parent's; with neither kind set, the current
    // binding stays.
    if (_texture != nullptr) {
        GLStateCache::bindTexture2D(_texture->getName());
    } else if (_textureName != 0) {
        GLStateCache::bindTexture2D(_textureName);
    }
    // The union covers every level, so a state set only by the material is not reset when its pass
    // is bound.
    int64_t overrideBits = 0;
    for (RenderState* level = this; level != nullptr; level = level->_parent) {
        if (level->_state != nullptr) {
            overrideBits |= level->_state->_bits;
        }
    }
    // Must come before the blocks are applied: it removes what an earlier bind left behind.
    StateBlock::restore(overrideBits);

    // For a pass under a technique under a material, this visits material, technique, pass.
    // getTopmost(pass) on the pass itself then gives null and ends the loop.
    for (RenderState* level = getTopmost(nullptr); level != nullptr; level = getTopmost(level)) {
        if (level->_state != nullptr) {
            level->_state->bindNoRestore();
        }
    }
}

RenderState* RenderState::getTopmost(RenderState* below) {
    if (this == below) {
        return nullptr;
    }
    for (RenderState* level = this; level != nullptr; level = level->_parent) {
        // Levels know only their parent, so each call walks up again from this one. If `below` is
        // not in the chain, the root is returned.
        if (level->_parent == below || level->_parent == nullptr) {
            return level;
        }
    }
    return nullptr;
}

void RenderState::cloneInto(RenderState* other) const {
    if (_state != nullptr) {
        if (other->_state == nullptr) {
            other->_state = new StateBlock();
        }
        // Values are copied into a separate block, so later setter calls on one render state do
        // not affect the other. Without a block here, `other` keeps its own.
        _state->cloneInto(other->_state);
    }
    other->_name = _name;
    // Uses the setter so that the texture's references stay balanced.
    other->setTexture(_texture);
    other->_textureName = _textureName;
    // The copy points at the same parent; attaching it elsewhere takes a setParent call.
    other->_parent = _parent;
}

} // namespace tessel
