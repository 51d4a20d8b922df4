// Indexed triangles of one texture, program and blend function, drawn through the renderer's triangle
// batch. Commands with equal material ids share one draw call.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "base/Types.h"
#include "math/Mat4.h"
#include "renderer/BatchMaterial.h"
#include "renderer/RenderCommand.h"

namespace tessel {

class GLProgramState;
struct TexturedVertex;

class TrianglesCommand : public RenderCommand {
public:
    /// The caller's vertices and 16-bit indices (indices count vertices of this record).
    struct Triangles {
        const TexturedVertex* verts = nullptr;
        const uint16_t* indices = nullptr;
        int64_t vertCount = 0;
        int64_t indexCount = 0;
    };

    TrianglesCommand();
    ~TrianglesCommand() override;

    /// As QuadCommand::init, with the triangles record copied; an index count that is not a multiple of
    /// 3 is cut to the next lower one.
    /// Inline: a sprite calls it every frame, and for a 2D command whose material is unchanged it is a few
    /// copies and compares, with no call.
    void init(float globalOrder, GLuint textureId, GLProgramState* programState, const BlendFunc& blendFunc,
              const Triangles& triangles, const Mat4& modelView, uint32_t flags) {
        _triangles = triangles;
        // A quad's six indices, the usual count, skip the division.
        if (_triangles.indexCount != 6 && _triangles.indexCount % 3 != 0) [[unlikely]] {
            _triangles.indexCount -= _triangles.indexCount % 3;
        }
        _modelView = modelView;
        if ((flags & kFlagRender3D) == 0 && _textureID == textureId && _blendType.src == blendFunc.src &&
            _blendType.dst == blendFunc.dst && _programState == programState) [[likely]] {
            RenderCommand::init(globalOrder, modelView, flags);
            return;
        }
        // Out of line, so that the usual path saves no registers for the calls it does not make.
        initOrderAndMaterial(globalOrder, textureId, programState, blendFunc, modelView, flags);
    }

    /// Binds the texture on unit 0, sets the blend function and applies the whole program state
    /// (program, built-ins, attributes, uniforms). Main thread.
    void useMaterial() const;
    /// The texture, blend function and program state useMaterial applies.
    BatchMaterial getMaterial() const { return {_programState, _textureID, _blendType, true}; }

    uint32_t getMaterialID() const { return _materialID; }
    GLuint getTextureID() const { return _textureID; }
    GLProgramState* getGLProgramState() const { return _programState; }
    const BlendFunc& getBlendType() const { return _blendType; }
    const Triangles& getTriangles() const { return _triangles; }
    const TexturedVertex* getVertices() const { return _triangles.verts; }
    const uint16_t* getIndices() const { return _triangles.indices; }
    int64_t getVertexCount() const { return _triangles.vertCount; }
    int64_t getIndexCount() const { return _triangles.indexCount; }
    const Mat4& getModelView() const { return _modelView; }

protected:
    /// Id 0 for a program state with user uniforms (still batched, never merged), else the XXH32 of
    /// QuadCommand. Leaves skip batching alone.
    void generateMaterialID();
    /// RenderCommand::init, then the material id worked out again if the texture, blend function or
    /// program state changed.
    void initOrderAndMaterial(float globalOrder, GLuint textureId, GLProgramState* programState,
                              const BlendFunc& blendFunc, const Mat4& modelView, uint32_t flags);

    uint32_t _materialID = 0;
    GLuint _textureID = 0;
    GLProgramState* _programState = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    Triangles _triangles;
    Mat4 _modelView;
};

} // namespace tessel
