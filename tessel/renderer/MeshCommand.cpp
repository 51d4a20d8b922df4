/*
 * Draws an indexed mesh in one of two modes, chosen by whether _material is set: once per pass of
 * a material, or once with a program state, texture and state block. In a batch, preBatchDraw sets
 * up buffers and attributes for the second mode, batchDraw draws, and postBatchDraw undoes the
 * setup, so the three must run in that order. A material's passes bring their own attribute
 * bindings, so the outer two steps skip it. Alternatively, execute does its own setup and needs
 * none of them.
 */
#include "renderer/MeshCommand.h"

#include <xxhash.h>

#include <cstring>

#include "platform/GLCheck.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Material.h"
#include "renderer/Pass.h"
#include "renderer/Renderer.h"
#include "renderer/Technique.h"

namespace tessel {

MeshCommand::MeshCommand() {
    _type = Type::Mesh;
}

MeshCommand::~MeshCommand() {
    releaseVAO();
}

void MeshCommand::init(float globalOrder, Material* material, GLuint vertexBuffer, GLuint indexBuffer,
                       GLenum primitive, GLenum indexFormat, int64_t indexCount, const Mat4& modelView,
                       uint32_t flags) {
    RenderCommand::init(globalOrder, modelView, flags);
    _material = material;
    // Clears the other mode's fields, which a reused command may still hold. With a null material
    // both modes are then empty and nothing is drawn.
    _glProgramState = nullptr;
    _stateBlock = nullptr;
    _textureID = 0;
    _vertexBuffer = vertexBuffer;
    _indexBuffer = indexBuffer;
    _primitive = primitive;
    _indexFormat = indexFormat;
    _indexCount = indexCount;
    _modelView = modelView;
    _is3D = true;
}

void MeshCommand::init(float globalOrder, GLuint textureId, GLProgramState* programState,
                       RenderState::StateBlock* stateBlock, GLuint vertexBuffer, GLuint indexBuffer,
                       GLenum primitive, GLenum indexFormat, int64_t indexCount, const Mat4& modelView,
                       uint32_t flags) {
    RenderCommand::init(globalOrder, modelView, flags);
    _material = nullptr;
    _textureID = textureId;
    _glProgramState = programState;
    _stateBlock = stateBlock;
    _vertexBuffer = vertexBuffer;
    _indexBuffer = indexBuffer;
    _primitive = primitive;
    _indexFormat = indexFormat;
    _indexCount = indexCount;
    _modelView = modelView;
    _is3D = true;
}

void MeshCommand::genMaterialID(GLuint textureId, const void* programState, GLuint vertexBuffer,
                                GLuint indexBuffer, const BlendFunc& blend) {
    static_assert(sizeof(void*) == 8, "the id packs the program state's address as 8 bytes");
    // The fields are copied to fixed offsets, 4 + 8 + 8 + 8 = 28 bytes, instead of hashing a
    // struct: a struct could have padding before the 8-byte address, and its undefined bytes would
    // give equal meshes different ids.
    uint8_t key[28];
    const uint32_t texture = textureId;
    const uint32_t buffers[2] = {vertexBuffer, indexBuffer};
    const uint32_t factors[2] = {blend.src, blend.dst};
    std::memcpy(key, &texture, 4);
    std::memcpy(key + 4, &programState, 8);
    std::memcpy(key + 12, buffers, 8);
    std::memcpy(key + 20, factors, 8);
    _materialID = XXH32(key, sizeof(key), 0);
}

GLProgramState* MeshCommand::attributeProgramState() const {
    if (_material == nullptr) {
        return _glProgramState;
    }
    Technique* technique = _material->getTechnique();
    Pass* pass = technique != nullptr ? technique->getPassByIndex(0) : nullptr;
    return pass != nullptr ? pass->getGLProgramState() : nullptr;
}

void MeshCommand::buildVAO() {
    releaseVAO();
    GLProgramState* state = attributeProgramState();
    GLExtensions::genVertexArrays(1, &_vao);
    GLStateCache::bindVAO(_vao);
    // Must come before the attribute pointers: glVertexAttribPointer records the array buffer
    // bound at the time of the call.
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer));
    if (state != nullptr) {
        // Pointers first (this also brings the flags up to date), then the arrays, inside the VAO.
        state->applyAttributes(false);
        const uint32_t flags = state->getVertexAttribsFlags();
        for (GLuint location = 0; location < 32; ++location) {
            // Bit n stands for attribute location n, so flags of 5 (binary 101) enable locations 0
            // and 2.
            if (flags & (1u << location)) {
                TS_GL_CHECK(glEnableVertexAttribArray(location));
            }
        }
    }
    TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer));
    // The VAO is unbound before the buffers because the element buffer binding is part of VAO
    // state: clearing it while the VAO is bound would leave the VAO without indices. The array
    // buffer binding is not VAO state, and the recorded pointers keep their buffer.
    GLStateCache::bindVAO(0);
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
}

void MeshCommand::releaseVAO() {
    if (_vao != 0) {
        GLExtensions::deleteVertexArrays(1, &_vao);
        _vao = 0;
        // GL itself falls back to VAO 0 when the bound one is deleted. Going through GLStateCache
        // keeps its record in step, so it does not go on naming a deleted VAO.
        GLStateCache::bindVAO(0);
    }
}

void MeshCommand::preBatchDraw() {
    if (_material != nullptr) {
        return;
    }
    // The VAO is kept after the batch, so later batches that start with this command only bind it.
    // Without VAO support _vao stays 0 and the buffers are set up afresh each time.
    if (_vao == 0 && GLExtensions::hasVertexArrayObject()) {
        buildVAO();
    }
    if (_vao != 0) {
        GLStateCache::bindVAO(_vao);
        return;
    }
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer));
    if (_glProgramState != nullptr) {
        _glProgramState->applyAttributes(true);
    }
    // After the attributes: enabling arrays unbinds any VAO, which must not take this element binding.
    TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer));
}

void MeshCommand::drawElements(Renderer* renderer) const {
    // The null pointer is a byte offset of 0 into the bound element buffer, so an index buffer
    // must be bound here. The counters grow on each call: a material with 2 passes and 36 indices
    // adds 2 batches and 72 vertices.
    TS_GL_CHECK(glDrawElements(_primitive, GLsizei(_indexCount), _indexFormat, nullptr));
    if (renderer != nullptr) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(_indexCount);
    }
}

void MeshCommand::batchDraw(Renderer* renderer) {
    if (_material != nullptr) {
        Technique* technique = _material->getTechnique();
        if (technique == nullptr) {
            return;
        }
        for (Pass* pass : technique->getPasses()) {
            pass->bind(_modelView, true);
            drawElements(renderer);
            // Each pass is unbound before the next is bound, so its fixed-function states do not
            // carry over into the following pass.
            pass->unbind();
        }
        return;
    }
    if (_glProgramState == nullptr) {
        return;
    }
    // The attributes are not pointed here: they still stand from preBatchDraw, which the whole
    // batch shares.
    _glProgramState->applyGLProgram(_modelView);
    GLStateCache::bindTexture2D(_textureID);
    if (_stateBlock != nullptr) {
        _stateBlock->bind();
    }
    drawElements(renderer);
}

void MeshCommand::postBatchDraw() {
    if (_material != nullptr) {
        return;
    }
    // Takes the same branch as preBatchDraw did, since _vao is non-zero exactly when a VAO was
    // bound there.
    if (_vao != 0) {
        GLStateCache::bindVAO(0);
    } else {
        TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
        TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    }
    RenderState::StateBlock::restore(0);
}

void MeshCommand::execute(Renderer* renderer) {
    // Our element binding must not land in a VAO left bound by an earlier draw.
    GLStateCache::bindVAO(0);
    // Binds the buffers directly even when the command owns a VAO. The array buffer has to be
    // bound before the program state is applied, as the attribute pointers refer to it.
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer));
    TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer));
    if (_material != nullptr) {
        Technique* technique = _material->getTechnique();
        if (technique != nullptr) {
            for (Pass* pass : technique->getPasses()) {
                pass->bind(_modelView, true);
                drawElements(renderer);
                pass->unbind();
            }
        }
    } else if (_glProgramState != nullptr) {
        _glProgramState->apply(_modelView);
        GLStateCache::bindTexture2D(_textureID);
        if (_stateBlock != nullptr) {
            _stateBlock->bind();
        }
        drawElements(renderer);
    }
    TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
}

} // namespace tessel
