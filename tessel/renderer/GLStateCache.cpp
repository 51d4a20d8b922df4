/*
 * Keeps a copy of the current program, the texture of each unit, the blend pair, the VAO and the
 * attribute mask, and compares each request with its copy before calling GL. The delete functions
 * also reset matching copies, because GL may give a freed name to a new object. Blend changes are
 * passed on to the default state block of RenderState as well. The copies are plain globals
 * without a lock, so calls belong on the thread that owns the GL context.
 */
#include "renderer/GLStateCache.h"

#include "base/Director.h"
#include "base/Macros.h"
#include "platform/GLCheck.h"
#include "renderer/GLExtensions.h"
#include "renderer/RenderState.h"

namespace tessel::GLStateCache {

namespace {

// -1 (as an unsigned name: ~0) marks a value as unknown, so the next request for it reaches GL.
constexpr GLuint kUnknown = ~GLuint(0);
constexpr GLenum kUnknownEnum = ~GLenum(0);

GLuint s_currentProgram = kUnknown;
// One kUnknown is written out for each of the 16 units. An entry left out would start at 0, and a
// request to bind texture 0 there would be skipped, so a larger kMaxTextureUnits needs more
// entries here.
GLuint s_boundTextures[kMaxTextureUnits] = {kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown,
                                            kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown,
                                            kUnknown, kUnknown, kUnknown, kUnknown};
GLenum s_activeUnit = kUnknownEnum;
GLenum s_blendSource = kUnknownEnum;
GLenum s_blendDestination = kUnknownEnum;
uint32_t s_enabledAttribs = 0;
GLuint s_boundVAO = 0;

// The applying step of blendFunc; keeps the render-state system's mirror of GL in step.
void setBlending(GLenum source, GLenum destination) {
    RenderState::StateBlock* mirror = RenderState::getDefaultStateBlock();
    if (source == GL_ONE && destination == GL_ZERO) {
        TS_GL_CHECK(glDisable(GL_BLEND));
        // GL's factors must say "replace" too: the renderer's 2D lists and the render states enable
        // GL_BLEND directly, and would otherwise blend with the factors set before.
        TS_GL_CHECK(glBlendFunc(GL_ONE, GL_ZERO));
        if (mirror != nullptr) {
            mirror->setBlend(false);
            mirror->setBlendFunc(BlendFunc::DISABLE);
        }
        return;
    }
    // Enabled with each new pair, because the pair before may have been (GL_ONE, GL_ZERO), which
    // turned blending off.
    TS_GL_CHECK(glEnable(GL_BLEND));
    TS_GL_CHECK(glBlendFunc(source, destination));
    if (mirror != nullptr) {
        mirror->setBlend(true);
        mirror->setBlendFunc(BlendFunc{source, destination});
    }
}

} // namespace

void invalidateStateCache() {
    Director::getInstance()->resetMatrixStack();
    s_enabledAttribs = 0;
    s_currentProgram = kUnknown;
    for (GLuint& texture : s_boundTextures) {
        texture = kUnknown;
    }
    s_blendSource = kUnknownEnum;
    s_blendDestination = kUnknownEnum;
    s_boundVAO = 0;
}

void useProgram(GLuint program) {
    if (program != s_currentProgram) {
        s_currentProgram = program;
        TS_GL_CHECK(glUseProgram(program));
    }
}

void deleteProgram(GLuint program) {
    if (program == s_currentProgram) {
        // Without this, a later useProgram with the same name would be taken as already done.
        s_currentProgram = kUnknown;
    }
    TS_GL_CHECK(glDeleteProgram(program));
}

void blendFunc(GLenum source, GLenum destination) {
    if (source != s_blendSource || destination != s_blendDestination) {
        s_blendSource = source;
        s_blendDestination = destination;
        setBlending(source, destination);
    }
}

void bindTexture2D(GLuint texture) {
    bindTexture2DN(0, texture);
}

void bindTexture2DN(GLuint unit, GLuint texture) {
    bindTextureN(unit, texture, GL_TEXTURE_2D);
}

void bindTextureN(GLuint unit, GLuint texture, GLenum target) {
    TS_ASSERT(unit < GLuint(kMaxTextureUnits), "texture unit %u, the cache tracks units 0 to %d", unit,
              kMaxTextureUnits - 1);
    // The target need not be compared, since GL ties a texture name to the target it was first
    // bound to. On this early return the active unit is not switched, so a caller must not rely on
    // `unit` being active afterwards.
    if (s_boundTextures[unit] == texture) {
        return;
    }
    s_boundTextures[unit] = texture;
    if (s_activeUnit != GL_TEXTURE0 + unit) {
        s_activeUnit = GL_TEXTURE0 + unit;
        TS_GL_CHECK(glActiveTexture(s_activeUnit));
    }
    TS_GL_CHECK(glBindTexture(target, texture));
}

void deleteTexture(GLuint texture) {
    // The search covers all units, as one texture may be bound on several.
    for (GLuint& bound : s_boundTextures) {
        if (bound == texture) {
            bound = kUnknown;
        }
    }
    TS_GL_CHECK(glDeleteTextures(1, &texture));
}

void bindVAO(GLuint vao) {
    if (vao == s_boundVAO || !GLExtensions::hasVertexArrayObject()) {
        return;
    }
    s_boundVAO = vao;
    GLExtensions::bindVertexArray(vao);
}

void enableVertexAttribs(uint32_t flags) {
    // Array enables belong to the bound VAO, and the remembered mask describes the state with none
    // bound.
    bindVAO(0);
    for (int i = 0; i < kMaxVertexAttribs; ++i) {
        uint32_t bit = 1u << i;
        bool wanted = (flags & bit) != 0;
        // With arrays 0 and 1 enabled (binary 011) and flags 101, array 1 is disabled, array 2 is
        // enabled and array 0 needs no call.
        if (wanted != ((s_enabledAttribs & bit) != 0)) {
            if (wanted) {
                TS_GL_CHECK(glEnableVertexAttribArray(GLuint(i)));
            } else {
                TS_GL_CHECK(glDisableVertexAttribArray(GLuint(i)));
            }
        }
    }
    s_enabledAttribs = flags;
}

void setProjectionMatrixDirty() {}

} // namespace tessel::GLStateCache
