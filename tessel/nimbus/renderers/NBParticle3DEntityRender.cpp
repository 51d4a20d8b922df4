/*
 * Shared base for renders that draw each particle as a piece of geometry from one vertex and one
 * index buffer. A derived render collects the live particles with visualParticles(), gets its
 * program and buffers through ensureBuffers(), limits the count with drawableParticles(), fills
 * the CPU arrays and ends with submit(). Loading the program and texture waits for the first
 * ensureBuffers() call, so creating a render only records the path. Creation failures leave null
 * members, which the later steps check before drawing.
 */
#include "nimbus/renderers/NBParticle3DEntityRender.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "2d/Camera.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "math/Vec4.h"
#include "nimbus/core/NBParticle3D.h"
#include "particle3d/ParticleSystem3D.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/IndexBuffer.h"
#include "renderer/MeshCommand.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/VertexBuffer.h"

namespace tessel {

NBParticle3DEntityRender::NBParticle3DEntityRender(bool ignoreParentRotation)
    : NBRender(ignoreParentRotation) {
    _entityStateBlock = RenderState::StateBlock::create();
    // On failure the constructor stops here with a null state block; initRender() skips it and
    // submit() draws nothing.
    TS_FAIL_IF(_entityStateBlock == nullptr, , "nimbus: no state block for an entity render");
    _entityStateBlock->retain();
    _entityStateBlock->setCullFace(false);
    _entityStateBlock->setCullFaceSide(GL_BACK);
    _entityStateBlock->setDepthTest(false);
    _entityStateBlock->setDepthWrite(false);
    _entityStateBlock->setBlend(true);
}

NBParticle3DEntityRender::~NBParticle3DEntityRender() {
    delete _meshCommand;
    TS_SAFE_RELEASE(_entityStateBlock);
    TS_SAFE_RELEASE(_glProgramState);
    TS_SAFE_RELEASE(_vertexBuffer);
    TS_SAFE_RELEASE(_indexBuffer);
}

// Returns true even when the command cannot be allocated; submit() then finds it null and queues
// nothing.
bool NBParticle3DEntityRender::initRender(const std::string& texturePath) {
    _texturePath = texturePath;
    _meshCommand = new (std::nothrow) MeshCommand();
    if (_meshCommand) {
        _meshCommand->setTransparent(true);
        _meshCommand->setSkipBatching(true);
    }
    // Applies the render's own depth settings and turns on back-face culling, so derived geometry
    // must be wound with its outward faces counter-clockwise.
    if (_entityStateBlock) {
        _entityStateBlock->setDepthTest(_depthTest);
        _entityStateBlock->setDepthWrite(_depthWrite);
        _entityStateBlock->setCullFaceSide(GL_BACK);
        _entityStateBlock->setCullFace(true);
    }
    return true;
}

// Tried once only: the flag goes up first, and after a failure each later call returns false
// without repeating the lookup or the message.
bool NBParticle3DEntityRender::prepareProgram() {
    if (_programPrepared) {
        return _glProgramState != nullptr;
    }
    _programPrepared = true;
    GLProgramCache* programs = GLProgramCache::getInstance();
    GLProgram* program = programs->getGLProgram(GLProgram::kShaderName3DParticleColor);
    if (!_texturePath.empty()) {
        TextureCache* textures = Director::getInstance()->getTextureCache();
        // The cache logs a texture that does not load; the render then draws untextured.
        _texture = textures ? textures->addImage(_texturePath) : nullptr;
        if (_texture) {
            // Recorded only for a texture that loaded, unlike _texturePath, which keeps the
            // requested path either way.
            _texFile = _texturePath;
            program = programs->getGLProgram(GLProgram::kShaderName3DParticleTexture);
        }
    }
    TS_FAIL_IF(program == nullptr, false, "nimbus: no 3D particle program for a %s render; it draws nothing",
               _renderType.empty() ? "particle" : _renderType.c_str());
    _glProgramState = GLProgramState::create(program);
    TS_FAIL_IF(_glProgramState == nullptr, false, "nimbus: no program state for a %s render",
               _renderType.empty() ? "particle" : _renderType.c_str());
    _glProgramState->retain();
    _glProgramState->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, sizeof(VertexInfo),
                                            reinterpret_cast<GLvoid*>(offsetof(VertexInfo, position)));
    _glProgramState->setVertexAttribPointer("a_texCoord", 2, GL_FLOAT, GL_FALSE, sizeof(VertexInfo),
                                            reinterpret_cast<GLvoid*>(offsetof(VertexInfo, uv)));
    _glProgramState->setVertexAttribPointer("a_color", 4, GL_FLOAT, GL_FALSE, sizeof(VertexInfo),
                                            reinterpret_cast<GLvoid*>(offsetof(VertexInfo, color)));
    return true;
}

// The counts matter only when a buffer is created; one that exists keeps its size even if a later
// call asks for more. Callers must therefore limit what they write to the first capacity. If just
// one of the two could be made, the next call keeps it and tries the other again.
bool NBParticle3DEntityRender::ensureBuffers(unsigned int vertexCount, unsigned int indexCount) {
    if (!prepareProgram()) {
        return false;
    }
    if (_vertexBuffer == nullptr) {
        _vertexBuffer =
            VertexBuffer::create(sizeof(VertexInfo), static_cast<int>(vertexCount), GL_DYNAMIC_DRAW);
        if (_vertexBuffer == nullptr) {
            return false;
        }
        _vertexBuffer->retain();
    }
    if (_indexBuffer == nullptr) {
        _indexBuffer = IndexBuffer::create(IndexBuffer::INDEX_TYPE_SHORT_16, static_cast<int>(indexCount),
                                           GL_DYNAMIC_DRAW);
        if (_indexBuffer == nullptr) {
            return false;
        }
        _indexBuffer->retain();
    }
    return true;
}

unsigned int NBParticle3DEntityRender::drawableParticles(size_t alive, unsigned int verticesPerParticle,
                                                         unsigned int slotCount) {
    // The smaller of the index range and the allocated slots decides. With 100 slots and 130
    // particles alive, at most 100 are drawn, taken from the front of the list.
    // verticesPerParticle must not be zero, since it is a divisor.
    const unsigned int reach = std::min(kMaxVertices / verticesPerParticle, slotCount);
    if (alive <= reach) {
        return static_cast<unsigned int>(alive);
    }
    if (!_reportedOverflow) {
        _reportedOverflow = true;
        log("nimbus: %s render draws %u of %zu particles: 16-bit indices reach %u vertices",
            _renderType.empty() ? "a" : _renderType.c_str(), reach, alive, kMaxVertices);
    }
    return reach;
}

// Expects ensureBuffers() to have succeeded and the system to be non-null, as neither is checked
// here. The counts must fit both the CPU arrays and the buffers; only that front part is uploaded
// and drawn, so stale data behind it does no harm.
void NBParticle3DEntityRender::submit(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system,
                                      size_t vertexCount, size_t indexCount) {
    if (vertexCount == 0 || indexCount == 0 || _meshCommand == nullptr || _glProgramState == nullptr ||
        _entityStateBlock == nullptr || renderer == nullptr) {
        return;
    }
    _vertexBuffer->updateVertices(_vertices.data(), static_cast<int>(vertexCount), 0);
    _indexBuffer->updateIndices(_indices.data(), static_cast<int>(indexCount), 0);
    _entityStateBlock->setBlendFunc(system->getBlendFunc());
    // Texture name 0 goes with the colour program, which is the one chosen when no texture loaded.
    _meshCommand->init(0.0f, _texture ? _texture->getName() : 0, _glProgramState, _entityStateBlock,
                       _vertexBuffer->getVBO(), _indexBuffer->getVBO(), GL_TRIANGLES, GL_UNSIGNED_SHORT,
                       static_cast<int64_t>(indexCount), transform, RenderCommand::kFlagRender3D);
    _meshCommand->setTransparent(true);
    _meshCommand->setSkipBatching(true);
    _glProgramState->setUniformVec4("u_color", Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    renderer->addCommand(_meshCommand);
}

void NBParticle3DEntityRender::cameraBasis(Vec3* outRight, Vec3* outUp, Vec3* outBack) {
    Camera* camera = Camera::getVisitingCamera();
    if (camera == nullptr) {
        *outRight = Vec3(1.0f, 0.0f, 0.0f);
        *outUp = Vec3(0.0f, 1.0f, 0.0f);
        *outBack = Vec3(0.0f, 0.0f, 1.0f);
        return;
    }
    // The first three columns of the matrix are the camera's axes in world space. A camera looks
    // along its negative z axis, so the third column points back towards the viewer. The axes are
    // not normalised, so any scale on the camera node stays in them.
    const Mat4 world = camera->getNodeToWorldTransform();
    *outRight = Vec3(world.m[0], world.m[1], world.m[2]);
    *outUp = Vec3(world.m[4], world.m[5], world.m[6]);
    *outBack = Vec3(world.m[8], world.m[9], world.m[10]);
}

void NBParticle3DEntityRender::visualParticles(ParticleSystem3D* system,
                                               std::vector<NBParticle3D*>* outParticles) {
    // Refilled from the pool at each call. The pointers are borrowed and must not be kept beyond
    // the draw, as the pool can recycle its particles.
    outParticles->clear();
    if (system == nullptr) {
        return;
    }
    for (Particle3D* record : system->getParticlePool().getActiveDataList()) {
        // The unchecked cast requires every active record in the pool to be an NBParticle3D.
        outParticles->push_back(static_cast<NBParticle3D*>(record));
    }
}

} // namespace tessel
