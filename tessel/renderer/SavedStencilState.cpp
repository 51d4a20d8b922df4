/*
 * Copies GL's stencil settings into a plain struct and writes them back later, so that the code in
 * between can change them.
 */
#include "renderer/SavedStencilState.h"

#include <GLES2/gl2.h>

#include "platform/GLCheck.h"

namespace tessel {
namespace {

// GL answers in a signed integer, so a mask with all 32 bits set can arrive as -1; the cast turns
// it back into 0xFFFFFFFF.
uint32_t getUnsigned(GLenum name) {
    GLint value = 0;
    TS_GL_CHECK(glGetIntegerv(name, &value));
    return uint32_t(value);
}

} // namespace

SavedStencilState SavedStencilState::current() {
    SavedStencilState state;
    state.testEnabled = glIsEnabled(GL_STENCIL_TEST) != GL_FALSE;
    state.writeMask = getUnsigned(GL_STENCIL_WRITEMASK);
    state.func = getUnsigned(GL_STENCIL_FUNC);
    state.ref = int32_t(getUnsigned(GL_STENCIL_REF));
    state.valueMask = getUnsigned(GL_STENCIL_VALUE_MASK);
    state.fail = getUnsigned(GL_STENCIL_FAIL);
    state.passDepthFail = getUnsigned(GL_STENCIL_PASS_DEPTH_FAIL);
    state.passDepthPass = getUnsigned(GL_STENCIL_PASS_DEPTH_PASS);
    return state;
}

void SavedStencilState::restore() const {
    // These go back even when the test was off, because GL keeps them for the next time it is
    // enabled.
    TS_GL_CHECK(glStencilFunc(GLenum(func), ref, valueMask));
    TS_GL_CHECK(glStencilOp(GLenum(fail), GLenum(passDepthFail), GLenum(passDepthPass)));
    TS_GL_CHECK(glStencilMask(writeMask));
    if (!testEnabled) {
        TS_GL_CHECK(glDisable(GL_STENCIL_TEST));
    }
}

} // namespace tessel
