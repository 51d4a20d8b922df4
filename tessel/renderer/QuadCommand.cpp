/*
 * Describes a run of textured quads for the renderer to batch, and condenses its material into one
 * id. init stores the quads and refreshes the id only when a material input changes; useMaterial
 * later applies that same material with the stored matrix.
 */
#include "renderer/QuadCommand.h"

#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"

namespace tessel {

QuadCommand::QuadCommand() {
    _type = Type::Quad;
}

QuadCommand::~QuadCommand() = default;

void QuadCommand::init(float globalOrder, GLuint textureId, GLProgramState* programState,
                       const BlendFunc& blendFunc, const TexturedQuad* quads, int64_t quadCount,
                       const Mat4& modelView, uint32_t flags) {
    RenderCommand::init(globalOrder, modelView, flags);
    _quads = quads;
    _quadCount = quadCount;
    _modelView = modelView;
    // Steady frames hash nothing: the id only follows what it is made of.
    if (_textureID != textureId || _blendType.src != blendFunc.src || _blendType.dst != blendFunc.dst ||
        _programState != programState) {
        // Stored before generateMaterialID runs, as it hashes these fields and not init's
        // arguments.
        _textureID = textureId;
        _blendType = blendFunc;
        _programState = programState;
        generateMaterialID();
    }
}

void QuadCommand::generateMaterialID() {
    // Cleared first, as the material before this one may have set it.
    _isSkipBatching = false;
    const GLProgram* program = _programState != nullptr ? _programState->getGLProgram() : nullptr;
    const GLuint programName = program != nullptr ? program->getProgram() : 0;
    if (_programState != nullptr && _programState->getUniformCount() > 0) {
        // With fixed values the state's address joins the hash, so two states with the same
        // program, texture and factors still get different keys.
        if (_programState->hasFixedValues()) {
            _materialID =
                hashMaterial(programName, _textureID, _blendType.src, _blendType.dst, _programState);
            return;
        }
        _isSkipBatching = true;
        _materialID = 0;
        return;
    }
    _materialID = hashMaterial(programName, _textureID, _blendType.src, _blendType.dst);
}

void QuadCommand::useMaterial() const {
    getMaterial().use(_modelView);
}

} // namespace tessel
