// Quads of one texture, program and blend function, drawn through the renderer's quad batch. The
// material id decides whether consecutive quad commands share one draw call.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "base/Types.h"
#include "math/Mat4.h"
#include "renderer/BatchMaterial.h"
#include "renderer/RenderCommand.h"

namespace tessel {

class GLProgramState;
struct TexturedQuad;

class QuadCommand : public RenderCommand {
public:
    QuadCommand();
    ~QuadCommand() override;

    /// RenderCommand::init, then stores the quads (not copied: they must stay unchanged until the frame
    /// is drawn), their count and a copy of the matrix. The material id is worked out again only when the
    /// texture, either blend factor or the program state differ from the ones stored last.
    void init(float globalOrder, GLuint textureId, GLProgramState* programState, const BlendFunc& blendFunc,
              const TexturedQuad* quads, int64_t quadCount, const Mat4& modelView, uint32_t flags);

    /// Binds the texture on unit 0, sets the blend function, uses the program with its built-ins for the
    /// model-view and sends its uniforms. Main thread.
    void useMaterial() const;
    /// The texture, blend function and program state useMaterial applies.
    BatchMaterial getMaterial() const { return {_programState, _textureID, _blendType, false}; }

    /// 0 never shares a draw call with the command before it.
    uint32_t getMaterialID() const { return _materialID; }
    GLuint getTextureID() const { return _textureID; }
    GLProgramState* getGLProgramState() const { return _programState; }
    const BlendFunc& getBlendType() const { return _blendType; }
    const TexturedQuad* getQuads() const { return _quads; }
    int64_t getQuadCount() const { return _quadCount; }
    const Mat4& getModelView() const { return _modelView; }

protected:
    /// Skip batching and id 0 for a program state with user uniforms; otherwise no skip and the XXH32
    /// (seed 0) of program name, texture, blend source and destination, four native 32-bit values.
    void generateMaterialID();

    uint32_t _materialID = 0;
    GLuint _textureID = 0;
    GLProgramState* _programState = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    const TexturedQuad* _quads = nullptr;
    int64_t _quadCount = 0;
    Mat4 _modelView;
};

} // namespace tessel
