/*
 * Sets up and tears down the GL state for one draw of a mesh. A caller brackets its draw call with
 * bind and unbind, as MeshCommand does for each pass of a technique. The pass owns a reference to
 * its program state and attribute binding, but only points to its parent technique.
 */
#include "renderer/Pass.h"

#include <new>

#include "base/Macros.h"
#include "renderer/GLProgramState.h"
#include "renderer/Technique.h"
#include "renderer/VertexAttribBinding.h"

namespace tessel {

Pass* Pass::createWithGLProgramState(Technique* technique, GLProgramState* programState) {
    if (programState == nullptr) {
        return nullptr;
    }
    auto* pass = new (std::nothrow) Pass();
    if (pass == nullptr) {
        return nullptr;
    }
    pass->_parent = technique;
    pass->_glProgramState = programState;
    programState->retain();
    pass->autorelease();
    return pass;
}

Pass::~Pass() {
    TS_SAFE_RELEASE(_glProgramState);
    TS_SAFE_RELEASE(_vertexAttribBinding);
}

void Pass::bind(const Mat4& modelView) {
    bind(modelView, true);
}

void Pass::bind(const Mat4& modelView, bool bindAttributes) {
    if (bindAttributes && _vertexAttribBinding != nullptr) {
        _vertexAttribBinding->bind();
    }
    if (_glProgramState != nullptr) {
        _glProgramState->applyGLProgram(modelView);
        // Must follow applyGLProgram, as GL sends uniform values to the program in use.
        _glProgramState->applyUniforms();
    }
    RenderState::bind(this);
}

void Pass::unbind() {
    RenderState::StateBlock::restore(0);
    if (_vertexAttribBinding != nullptr) {
        _vertexAttribBinding->unbind();
    }
}

void Pass::setVertexAttribBinding(VertexAttribBinding* binding) {
    if (binding == _vertexAttribBinding) {
        return;
    }
    // Retaining before releasing keeps the new binding alive even if the old one held the last
    // other reference to it.
    TS_SAFE_RETAIN(binding);
    TS_SAFE_RELEASE(_vertexAttribBinding);
    _vertexAttribBinding = binding;
}

Pass* Pass::clone() const {
    auto* pass = new (std::nothrow) Pass();
    if (pass == nullptr) {
        return nullptr;
    }
    RenderState::cloneInto(pass);
    if (_glProgramState != nullptr) {
        // The program state is cloned so that the two passes do not share one object, while the
        // attribute binding below is shared and gains a reference for the clone's destructor to
        // release.
        pass->_glProgramState = _glProgramState->clone();
        TS_SAFE_RETAIN(pass->_glProgramState);
    }
    pass->_vertexAttribBinding = _vertexAttribBinding;
    TS_SAFE_RETAIN(pass->_vertexAttribBinding);
    pass->autorelease();
    return pass;
}

} // namespace tessel
