/*
 * Works out the material id by which triangle commands are merged, and applies that material when
 * drawing. The inline init in the header handles an unchanged 2D material itself and comes here
 * otherwise.
 */
#include "renderer/TrianglesCommand.h"

#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"

namespace tessel {

TrianglesCommand::TrianglesCommand() {
    _type = Type::Triangles;
}

TrianglesCommand::~TrianglesCommand() = default;

void TrianglesCommand::initOrderAndMaterial(float globalOrder, GLuint textureId, GLProgramState* programState,
                                            const BlendFunc& blendFunc, const Mat4& modelView,
                                            uint32_t flags) {
    // Needed even when the material is unchanged, because 3D commands also take this path.
    RenderCommand::init(globalOrder, modelView, flags);
    if (_textureID != textureId || _blendType.src != blendFunc.src || _blendType.dst != blendFunc.dst ||
        _programState != programState) {
        _textureID = textureId;
        _blendType = blendFunc;
        _programState = programState;
        generateMaterialID();
    }
}

void TrianglesCommand::generateMaterialID() {
    const GLProgram* program = _programState != nullptr ? _programState->getGLProgram() : nullptr;
    const GLuint programName = program != nullptr ? program->getProgram() : 0;
    // User uniforms can differ between states of one program, so the id is 0 unless the values are
    // fixed. With fixed values the state itself joins the hash, which keeps it apart from other
    // states.
    if (_programState != nullptr && _programState->getUniformCount() > 0) {
        _materialID = _programState->hasFixedValues() ? hashMaterial(programName, _textureID, _blendType.src,
                                                                     _blendType.dst, _programState)
                                                      : 0;
        return;
    }
    _materialID = hashMaterial(programName, _textureID, _blendType.src, _blendType.dst);
}

void TrianglesCommand::useMaterial() const {
    getMaterial().use(_modelView);
}

} // namespace tessel
