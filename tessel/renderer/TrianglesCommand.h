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
    void init(float globalOrder, GLuint textureId, GLProgramState* programState, const BlendFunc& blendFunc,
              const Triangles& triangles, const Mat4& modelView, uint32_t flags);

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

    uint32_t _materialID = 0;
    GLuint _textureID = 0;
    GLProgramState* _programState = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    Triangles _triangles;
    Mat4 _modelView;
};

} // namespace tessel
