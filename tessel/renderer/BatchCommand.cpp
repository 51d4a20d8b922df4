#include "renderer/BatchCommand.h"

#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"

namespace tessel {

BatchCommand::BatchCommand() {
    _type = Type::Batch;
}

BatchCommand::~BatchCommand() = default;

void BatchCommand::execute() {
    if (_shader == nullptr) {
        return;
    }
    _shader->use();
    _shader->setUniformsForBuiltins(_modelView);
    GLStateCache::bindTexture2D(_textureID);
    GLStateCache::blendFunc(_blendType.src, _blendType.dst);
}

} // namespace tessel
