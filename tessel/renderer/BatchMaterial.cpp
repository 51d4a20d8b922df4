/*
 * Turns a stored material into current GL state, with or without the program state's vertex
 * attributes.
 */
#include "renderer/BatchMaterial.h"

#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"

namespace tessel {

void BatchMaterial::use(const Mat4& modelView) const {
    GLStateCache::bindTexture2D(textureId);
    GLStateCache::blendFunc(blend.src, blend.dst);
    // Texture and blending stay set even without a program state.
    if (programState == nullptr) {
        return;
    }
    if (appliesAttributes) {
        programState->apply(modelView);
    } else {
        programState->applyGLProgram(modelView);
        programState->applyUniforms();
    }
}

} // namespace tessel
