/*
 * Draws one primitive with its own texture, blend function and program state. init records
 * borrowed pointers and a matrix copy, and execute reads them later, setting the GL state it needs
 * just before the draw.
 */
#include "renderer/PrimitiveCommand.h"

#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Primitive.h"
#include "renderer/Renderer.h"

namespace tessel {

PrimitiveCommand::PrimitiveCommand() {
    _type = Type::Primitive;
}

PrimitiveCommand::~PrimitiveCommand() = default;

void PrimitiveCommand::init(float globalOrder, GLuint textureId, GLProgramState* programState,
                            const BlendFunc& blendFunc, Primitive* primitive, const Mat4& modelView,
                            uint32_t flags) {
    RenderCommand::init(globalOrder, modelView, flags);
    _textureID = textureId;
    _programState = programState;
    _blendType = blendFunc;
    _primitive = primitive;
    _modelView = modelView;
}

void PrimitiveCommand::execute(Renderer* renderer) const {
    // Checked before any GL call, so an incomplete command leaves the GL state as it was.
    if (_primitive == nullptr || _programState == nullptr) {
        return;
    }
    GLStateCache::bindTexture2D(_textureID);
    GLStateCache::blendFunc(_blendType.src, _blendType.dst);
    _programState->apply(_modelView);
    _primitive->draw();
    // The drawing is already done here; a null renderer only skips the counting.
    if (renderer != nullptr) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(_primitive->getCount());
    }
}

} // namespace tessel
