// The common part of the Nimbus renders that build their own geometry every frame (quads, boxes,
// spheres): the program state, state block, GPU buffers and the one mesh command they submit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/Vec3.h"
#include "nimbus/core/NBRender.h"
#include "nimbus/renderers/NBVertexInfo.h"
#include "renderer/RenderState.h"

namespace tessel {

class GLProgramState;
class IndexBuffer;
class MeshCommand;
class NBParticle3D;
class NBParticleSystem3D;
class Texture2D;
class VertexBuffer;

class NBParticle3DEntityRender : public NBRender {
public:
    /// Vertices a render can number with 16-bit indices.
    static constexpr unsigned int kMaxVertices = 65536;

    /// Deletes the command and releases the program state, state block and buffers.
    ~NBParticle3DEntityRender() override;

    /// Keeps the texture path, makes the command and sets the block's depth and culling. Always true.
    /// The texture and program are taken at the first draw, so that a script can be loaded where no GL
    /// context is current (tools, tests); a texture that does not load only means untextured drawing.
    bool initRender(const std::string& texturePath);

    /// The texture drawn with (not retained); null before the first draw and when it did not load.
    Texture2D* getTexture() const { return _texture; }
    /// The texture path the render was made with, loaded or not.
    const std::string& getTexturePath() const { return _texturePath; }
    /// The texture path, kept only once the texture loaded.
    const std::string& getTextureFile() const { return _texFile; }
    /// The block these renders draw with (the base's block is not used for their drawing).
    RenderState::StateBlock* getEntityStateBlock() const { return _entityStateBlock; }
    const std::vector<VertexInfo>& getVertices() const { return _vertices; }
    const std::vector<uint16_t>& getIndices() const { return _indices; }

protected:
    explicit NBParticle3DEntityRender(bool ignoreParentRotation);

    /// At the first call: the texture and the program state ("Shader3DParticleTexture" when the texture
    /// loads, else "Shader3DParticleColor") with its attributes on VertexInfo. False when no program.
    bool prepareProgram();
    /// Prepares the program, then makes the GPU buffers for `vertexCount` vertices and `indexCount`
    /// indices when they are missing. False when any cannot be made (nothing can be drawn).
    bool ensureBuffers(unsigned int vertexCount, unsigned int indexCount);
    /// Of `alive` particles taking `verticesPerParticle` vertices each, how many the 16-bit numbering and
    /// the buffers (`slotCount` particles) reach. Logs once per render when some are left out.
    unsigned int drawableParticles(size_t alive, unsigned int verticesPerParticle, unsigned int slotCount);
    /// Uploads the first `vertexCount` vertices and `indexCount` indices and queues the command.
    void submit(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system, size_t vertexCount,
                size_t indexCount);
    /// Right (m0..m2), up (m4..m6) and back (m8..m10) of the camera visiting the scene; the world axes
    /// when no camera visits.
    static void cameraBasis(Vec3* outRight, Vec3* outUp, Vec3* outBack);
    /// The technique's live visual particles, in its list order.
    static void visualParticles(ParticleSystem3D* system, std::vector<NBParticle3D*>* outParticles);

    MeshCommand* _meshCommand = nullptr;
    RenderState::StateBlock* _entityStateBlock = nullptr;
    Texture2D* _texture = nullptr;
    GLProgramState* _glProgramState = nullptr;
    IndexBuffer* _indexBuffer = nullptr;
    VertexBuffer* _vertexBuffer = nullptr;
    std::vector<VertexInfo> _vertices;
    std::vector<uint16_t> _indices;
    std::string _texFile;
    std::string _texturePath;
    bool _programPrepared = false;
    bool _reportedOverflow = false;
    /// Particles the buffers were made for.
    unsigned int _slotCount = 0;
    std::vector<NBParticle3D*> _particles;
};

} // namespace tessel
