/*
 * Records an atlas's draw state at queue time and replays it later as a single draw call.
 */
#include "renderer/BatchCommand.h"

#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace tessel {

BatchCommand::BatchCommand() {
    _type = Type::Batch;
}

BatchCommand::~BatchCommand() = default;

void BatchCommand::init(float globalOrder, GLProgram* program, const BlendFunc& blendType,
                        TextureAtlas* textureAtlas, const Mat4& modelView, uint32_t flags) {
    RenderCommand::init(globalOrder, modelView, flags);
    Texture2D* texture = textureAtlas != nullptr ? textureAtlas->getTexture() : nullptr;
    // Read once here, so execute() binds the texture the atlas had at init; a missing atlas or
    // texture gives 0.
    _textureID = texture != nullptr ? texture->getName() : 0;
    _shader = program;
    _blendType = blendType;
    // A raw pointer, so the atlas must live until execute() has run.
    _textureAtlas = textureAtlas;
    _modelView = modelView;
}

void BatchCommand::execute() {
    if (_shader == nullptr || _textureAtlas == nullptr) {
        return;
    }
    // GL ES 2.0 writes uniforms to the current program, so this comes first.
    _shader->use();
    _shader->setUniformsForBuiltins(_modelView);
    GLStateCache::bindTexture2D(_textureID);
    GLStateCache::blendFunc(_blendType.src, _blendType.dst);
    // Counts its draw call and vertices itself.
    _textureAtlas->drawQuads();
}

} // namespace tessel
