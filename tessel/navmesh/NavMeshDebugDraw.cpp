/*
 * Gathers debug geometry on the CPU and replays it later through OpenGL. The begin, vertex and end
 * calls grow one shared vertex array and a list of ranges into it. Calling draw only queues a
 * command; drawPrimitives does the GL work when the renderer runs it, uploading the array if
 * vertices were added since the last upload and making one draw call for each range that holds
 * vertices. The program, state block and buffer are created on the first drawing, so collecting
 * needs no GL context.
 */
#include "navmesh/NavMeshDebugDraw.h"

#include <cstddef>

#include "base/Macros.h"
#include "math/Mat4.h"
#include "platform/GLCheck.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderCommand.h"
#include "renderer/Renderer.h"

namespace tessel {

// Three floats of position and four of colour: 12 + 16 = 28 bytes. Padding or an extra member in
// Vec3 or Vec4 stops the build here.
static_assert(sizeof(NavMeshDebugDraw::Vertex) == 28, "the buffer's stride is 28 bytes");
static_assert(offsetof(NavMeshDebugDraw::Vertex, colour) == 12, "the colour follows the three floats");

NavMeshDebugDraw::NavMeshDebugDraw() = default;

NavMeshDebugDraw::~NavMeshDebugDraw() {
    if (_vbo != 0) {
        TS_GL_CHECK(glDeleteBuffers(1, &_vbo));
    }
    // These references were taken by the retain calls in drawPrimitives.
    TS_SAFE_RELEASE_NULL(_stateBlock);
    TS_SAFE_RELEASE_NULL(_program);
}

void NavMeshDebugDraw::depthMask(bool state) {
    _currentDepthMask = state;
}

void NavMeshDebugDraw::begin(duDebugDrawPrimitives kind, float size) {
    if (_currentPrimitive) {
        return;
    }
    Primitive primitive;
    switch (kind) {
    case DU_DRAW_LINES:
        primitive.type = GL_LINES;
        break;
    case DU_DRAW_TRIS:
        primitive.type = GL_TRIANGLES;
        break;
    default:
        primitive.type = GL_POINTS;
        break;
    }
    // Copied now, so a depthMask call made before end leaves this primitive as it was begun.
    primitive.depthMask = _currentDepthMask;
    primitive.start = uint32_t(_vertices.size());
    primitive.size = size;
    _currentPrimitive = primitive;
}

void NavMeshDebugDraw::vertex(const float* position, unsigned int colour) {
    vertex(position[0], position[1], position[2], colour);
}

void NavMeshDebugDraw::vertex(float x, float y, float z, unsigned int colour) {
    if (!_currentPrimitive) {
        return;
    }
    // Each byte is divided by 255. For example, 0x80FF0000 gives red 0, green 0, blue 1 and alpha
    // 128/255, about 0.5.
    const Vec4 channels(float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                        float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 24) & 0xFF) / 255.0f);
    _vertices.push_back({Vec3(x, y, z), channels});
    _dirty = true;
}

void NavMeshDebugDraw::vertex(const float* position, unsigned int colour, const float*) {
    vertex(position[0], position[1], position[2], colour);
}

void NavMeshDebugDraw::vertex(float x, float y, float z, unsigned int colour, float, float) {
    vertex(x, y, z, colour);
}

void NavMeshDebugDraw::end() {
    if (!_currentPrimitive) {
        return;
    }
    // The end is exclusive. If 6 vertices existed at begin and 3 were added, the range is 6 to 9
    // and draws 3 vertices.
    _currentPrimitive->end = uint32_t(_vertices.size());
    _primitives.push_back(*_currentPrimitive);
    _currentPrimitive.reset();
}

// The GL buffer keeps its old contents, but with no primitives nothing reads them, and the next
// vertex marks the array for upload again.
void NavMeshDebugDraw::clear() {
    _vertices.clear();
    _primitives.clear();
    _currentPrimitive.reset();
}

void NavMeshDebugDraw::draw(Renderer* renderer) {
    _customCommand.init(0, Mat4::IDENTITY, RenderCommand::kFlagRender3D);
    // The command holds bare pointers, so both this collector and the renderer must outlive its
    // execution.
    _customCommand.func = [this, renderer]() { drawPrimitives(renderer, Mat4::IDENTITY); };
    renderer->addCommand(&_customCommand);
}

void NavMeshDebugDraw::drawPrimitives(Renderer* renderer, const Mat4& transform) {
    if (_program == nullptr) {
        _program = GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNamePositionColor);
        // On failure _program stays null, so the next drawing looks it up again.
        TS_FAIL_IF(_program == nullptr, , "navmesh: no program '%s' for the debug view",
                   GLProgram::kShaderNamePositionColor);
        _program->retain();
    }
    if (_stateBlock == nullptr) {
        // Depth-tested, unculled (cylinders are seen from inside too) and blended: the colours carry alpha.
        _stateBlock = RenderState::StateBlock::create();
        _stateBlock->retain();
        _stateBlock->setCullFace(false);
        _stateBlock->setDepthTest(true);
        _stateBlock->setBlend(true);
        _stateBlock->setBlendFunc({GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    }
    if (_vbo == 0) {
        TS_GL_CHECK(glGenBuffers(1, &_vbo));
    }
    // Uniform calls write to the program in use, so this comes before the built-in uniforms are
    // set.
    _program->use();
    _program->setUniformsForBuiltins(transform);
    // Must precede the attribute pointers: they record the buffer bound at that moment, and their
    // last argument is then a byte offset into it, 0 and 12 here.
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, _vbo));
    GLStateCache::enableVertexAttribs((1u << GLProgram::VERTEX_ATTRIB_POSITION) |
                                      (1u << GLProgram::VERTEX_ATTRIB_COLOR));
    TS_GL_CHECK(glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE,
                                      sizeof(Vertex),
                                      reinterpret_cast<const void*>(offsetof(Vertex, position))));
    TS_GL_CHECK(glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                      reinterpret_cast<const void*>(offsetof(Vertex, colour))));
    if (_dirty) {
        TS_GL_CHECK(glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(Vertex) * _vertices.size()),
                                 _vertices.data(), GL_STATIC_DRAW));
        _dirty = false;
    }
    for (const Primitive& primitive : _primitives) {
        // Skips a begin and end pair with no vertices, and keeps the unsigned subtraction below
        // from wrapping.
        if (primitive.end <= primitive.start) {
            continue;
        }
        // One state block serves all the primitives, so the depth writing is changed before each
        // bind applies it.
        _stateBlock->setDepthWrite(primitive.depthMask);
        if (primitive.type == GL_LINES) {
            TS_GL_CHECK(glLineWidth(primitive.size));
        }
        _stateBlock->bind();
        const auto count = GLsizei(primitive.end - primitive.start);
        TS_GL_CHECK(glDrawArrays(primitive.type, GLint(primitive.start), count));
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(count);
    }
    // A buffer left bound would turn another drawer's client-memory pointers into buffer offsets.
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    RenderState::StateBlock::restore(0);
}

} // namespace tessel
