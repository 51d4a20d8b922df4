// A 3D mesh drawn from its own GPU buffers, either through every pass of a material's current technique
// or with a program state, a state block and a texture. Consecutive mesh commands of one material id
// share the buffer and attribute setup (3D batching, driven by the renderer).
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "base/Types.h"
#include "math/Mat4.h"
#include "renderer/RenderCommand.h"
#include "renderer/RenderState.h"

namespace tessel {

class GLProgramState;
class Material;
class Renderer;

class MeshCommand : public RenderCommand {
public:
    MeshCommand();
    /// Deletes the VAO.
    ~MeshCommand() override;

    MeshCommand(const MeshCommand&) = delete;
    MeshCommand& operator=(const MeshCommand&) = delete;

    /// Draws with the passes of the material's current technique (not retained). Marks the command 3D.
    void init(float globalOrder, Material* material, GLuint vertexBuffer, GLuint indexBuffer,
              GLenum primitive, GLenum indexFormat, int64_t indexCount, const Mat4& modelView,
              uint32_t flags);
    /// Draws with the program state, state block and texture (none retained). Marks the command 3D.
    void init(float globalOrder, GLuint textureId, GLProgramState* programState,
              RenderState::StateBlock* stateBlock, GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive,
              GLenum indexFormat, int64_t indexCount, const Mat4& modelView, uint32_t flags);

    /// The material id: XXH32 (seed 0) over the texture (4 bytes), the program state's address (8), the
    /// vertex and index buffers (4 each) and the blend factors (4 each), packed. Meshes of one texture,
    /// program state object, buffers and blending get one id.
    void genMaterialID(GLuint textureId, const void* programState, GLuint vertexBuffer, GLuint indexBuffer,
                       const BlendFunc& blend);
    uint32_t getMaterialID() const { return _materialID; }

    // The 3D batch, driven by the renderer: preBatchDraw once, batchDraw for every command of the batch,
    // postBatchDraw at its end. Draws are counted on `renderer` when it is not null. Main thread.

    /// Without a material: builds the VAO on first use where supported and binds it, else binds the
    /// buffers and points the program state's attributes.
    void preBatchDraw();
    /// Draws once per pass (binding each), or once with the program, texture and state block.
    void batchDraw(Renderer* renderer);
    /// Without a material: unbinds the VAO or the buffers and puts every changed state back to default.
    void postBatchDraw();
    /// Draws on its own: binds the buffers, draws as batchDraw with the whole program state applied,
    /// unbinds the buffers.
    void execute(Renderer* renderer);

    /// Deletes the VAO (and unbinds any VAO) when there is one.
    void releaseVAO();

    GLuint getVAO() const { return _vao; }
    Material* getMaterial() const { return _material; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    const Mat4& getModelView() const { return _modelView; }

protected:
    void buildVAO();
    /// The program state whose attributes the buffers feed: mode B's, else the first pass's.
    GLProgramState* attributeProgramState() const;
    void drawElements(Renderer* renderer) const;

    uint32_t _materialID = 0;
    GLuint _vao = 0;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    GLenum _primitive = GL_TRIANGLES;
    GLenum _indexFormat = GL_UNSIGNED_SHORT;
    int64_t _indexCount = 0;
    Mat4 _modelView;
    Material* _material = nullptr;
    GLProgramState* _glProgramState = nullptr;
    RenderState::StateBlock* _stateBlock = nullptr;
    GLuint _textureID = 0;
};

} // namespace tessel
