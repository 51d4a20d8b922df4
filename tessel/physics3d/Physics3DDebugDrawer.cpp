/*
 * Turns the line calls Bullet makes during its debug pass into a single GL_LINES draw. Each call
 * appends coloured line ends to an array in memory, and draw() queues a command that uploads the
 * array if it changed and then draws it. The command reads the array when the renderer runs it,
 * not when it is queued, so lines added or cleared in between change the picture. A frame
 * therefore goes clear(), the engine's debug pass, then draw().
 */
#include "physics3d/Physics3DDebugDrawer.h"

#include <algorithm>
#include <cstddef>

#include "base/Log.h"
#include "base/Macros.h"
#include "platform/GLCheck.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"

namespace tessel {

namespace {

constexpr size_t kInitialCapacity = 256;
constexpr uint32_t kPositionColorAttribs =
    (1u << GLProgram::VERTEX_ATTRIB_POSITION) | (1u << GLProgram::VERTEX_ATTRIB_COLOR);

void pointAttribs() {
    const auto stride = GLsizei(sizeof(Physics3DDebugDrawer::Vertex));
    TS_GL_CHECK(glVertexAttribPointer(
        GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
        reinterpret_cast<const void*>(offsetof(Physics3DDebugDrawer::Vertex, position))));
    TS_GL_CHECK(
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(Physics3DDebugDrawer::Vertex, color))));
}

// Sets GL directly and then tells the default state block, which would otherwise go on holding the
// previous depth setting.
void setDepthTest(bool enabled) {
    if (enabled) {
        TS_GL_CHECK(glEnable(GL_DEPTH_TEST));
    } else {
        TS_GL_CHECK(glDisable(GL_DEPTH_TEST));
    }
    if (RenderState::StateBlock* mirror = RenderState::getDefaultStateBlock()) {
        mirror->setDepthTest(enabled);
    }
}

} // namespace

Physics3DDebugDrawer::Physics3DDebugDrawer() = default;

Physics3DDebugDrawer::~Physics3DDebugDrawer() {
    if (_vbo != 0) {
        TS_GL_CHECK(glDeleteBuffers(1, &_vbo));
    }
    if (_vao != 0) {
        // Unbound through the cache first: deleting a bound vertex array makes GL fall back to 0
        // by itself, and the cache would keep a dead name.
        GLStateCache::bindVAO(0);
        GLExtensions::deleteVertexArrays(1, &_vao);
    }
}

void Physics3DDebugDrawer::appendVertex(const btVector3& position, const btVector3& color) {
    // The vector's size is the capacity and _vertexCount the part in use. The first vertex makes
    // room for 256, the 257th doubles that to 512.
    if (_vertexCount == _vertices.size()) {
        _vertices.resize(std::max(kInitialCapacity, _vertices.size() * 2));
    }
    _vertices[_vertexCount++] = {Vec3(position.x(), position.y(), position.z()),
                                 Vec4(color.x(), color.y(), color.z(), 1.0f)};
    _dirty = true;
}

void Physics3DDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color) {
    appendVertex(from, color);
    appendVertex(to, color);
}

void Physics3DDebugDrawer::drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar,
                                            int, const btVector3& color) {
    // The distance is ignored, so with a unit normal the line is one world unit long however deep
    // the contact.
    drawLine(pointOnB, pointOnB + normalOnB, color);
}

void Physics3DDebugDrawer::reportErrorWarning(const char* warningString) {
    log("physics3d: %s", warningString ? warningString : "(no text)");
}

void Physics3DDebugDrawer::draw3dText(const btVector3&, const char*) {}

void Physics3DDebugDrawer::clear() {
    _vertexCount = 0;
}

void Physics3DDebugDrawer::draw(Renderer* renderer) {
    _customCommand.init(0.0f, Mat4::IDENTITY, 0);
    // Captures this and the renderer as plain pointers, so both must still exist when the command
    // runs.
    _customCommand.func = [this, renderer]() { drawImmediately(renderer, Mat4::IDENTITY); };
    renderer->addCommand(&_customCommand);
}

void Physics3DDebugDrawer::ensureBuffers() {
    // The buffer's name doubles as the "already made" mark, with or without vertex array support.
    if (_vbo != 0) {
        return;
    }
    _usesVAO = GLExtensions::hasVertexArrayObject();
    if (_usesVAO) {
        GLExtensions::genVertexArrays(1, &_vao);
        // Bound before the attribute calls below, because a vertex array records only what is set
        // while it is bound.
        GLStateCache::bindVAO(_vao);
    }
    TS_GL_CHECK(glGenBuffers(1, &_vbo));
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, _vbo));
    if (_usesVAO) {
        // Inside the VAO: the state cache's array mask describes no VAO, so enable directly.
        TS_GL_CHECK(glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION));
        TS_GL_CHECK(glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR));
        pointAttribs();
        GLStateCache::bindVAO(0);
    }
    // The new buffer has no storage yet, so the next draw must upload.
    _dirty = true;
}

void Physics3DDebugDrawer::drawImmediately(Renderer* renderer, const Mat4& transform) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNamePositionColor);
    TS_FAIL_IF(program == nullptr, , "physics3d: no program '%s' for the debug lines",
               GLProgram::kShaderNamePositionColor);
    ensureBuffers();
    program->use();
    program->setUniformsForBuiltins(transform);
    setDepthTest(true);
    GLStateCache::blendFunc(_blendFunc.src, _blendFunc.dst);

    if (_dirty) {
        TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, _vbo));
        // Uploads the whole capacity: with 10 line ends in a storage of 256, 256 * 28 = 7168 bytes
        // go up and 10 vertices are drawn.
        TS_GL_CHECK(glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(Vertex) * _vertices.size()),
                                 _vertices.data(), GL_STREAM_DRAW));
        _dirty = false;
    }
    if (_usesVAO) {
        GLStateCache::bindVAO(_vao);
    } else {
        GLStateCache::enableVertexAttribs(kPositionColorAttribs);
        // Without a vertex array the pointers are shared context state, so they are set again for
        // each draw. The buffer must be bound first, as glVertexAttribPointer takes the one bound
        // at that moment.
        TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, _vbo));
        pointAttribs();
    }
    TS_GL_CHECK(glDrawArrays(GL_LINES, 0, GLsizei(_vertexCount)));
    if (_usesVAO) {
        GLStateCache::bindVAO(0);
    }
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));

    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(int64_t(_vertexCount));
    setDepthTest(false);
}

} // namespace tessel
