/*
 * Reserves GPU storage for a fixed number of equal-sized vertices and fills ranges of it later.
 * init() checks the sizes before any GL call, so updateVertices() can rely on positive sizes and
 * on byte offsets that fit. Both bind the buffer for themselves and leave GL_ARRAY_BUFFER at 0,
 * not at what was bound before.
 */
#include "renderer/VertexBuffer.h"

#include <cstdint>
#include <limits>
#include <new>

#include "base/Log.h"
#include "base/Macros.h"
#include "platform/GLCheck.h"

namespace tessel {

VertexBuffer* VertexBuffer::create(int sizePerVertex, int vertexCount, GLenum usage) {
    auto* buffer = new (std::nothrow) VertexBuffer();
    if (buffer == nullptr) {
        return nullptr;
    }
    if (!buffer->init(sizePerVertex, vertexCount, usage)) {
        // init() fails only before glGenBuffers(), so _vbo is still 0 and the destructor has no GL
        // buffer to delete.
        buffer->release();
        return nullptr;
    }
    buffer->autorelease();
    return buffer;
}

bool VertexBuffer::init(int sizePerVertex, int vertexCount, GLenum usage) {
    // A negative size would reach glBufferData as a huge or negative byte count.
    TS_FAIL_IF(sizePerVertex <= 0 || vertexCount <= 0, false,
               "vertex buffer: %d vertices of %d bytes cannot be allocated", vertexCount, sizePerVertex);
    // Widened before multiplying: 50000 vertices of 50000 bytes make 2500000000, which would
    // overflow a 32-bit int before the check below could see it.
    const int64_t bytes = int64_t(sizePerVertex) * vertexCount;
    TS_FAIL_IF(bytes > std::numeric_limits<GLsizeiptr>::max() || bytes > std::numeric_limits<int32_t>::max(),
               false, "vertex buffer: %d vertices of %d bytes exceed the 2 GiB a buffer can hold",
               vertexCount, sizePerVertex);
    _sizePerVertex = sizePerVertex;
    _vertexCount = vertexCount;
    _usage = usage;

    TS_GL_CHECK(glGenBuffers(1, &_vbo));
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, _vbo));
    TS_GL_CHECK(glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), nullptr, _usage));
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    return true;
}

VertexBuffer::~VertexBuffer() {
    if (_vbo != 0 && glIsBuffer(_vbo)) {
        TS_GL_CHECK(glDeleteBuffers(1, &_vbo));
        _vbo = 0;
    }
}

bool VertexBuffer::updateVertices(const void* vertices, int count, int firstVertex) {
    if (vertices == nullptr || count < 1) {
        return false;
    }
    if (firstVertex < 0) {
        firstVertex = 0;
    }
    // Past the end GL would refuse the range (or, cut to nothing, write nothing while we claim success).
    TS_FAIL_IF(firstVertex >= _vertexCount, false, "vertex buffer: first vertex %d of a %d-vertex buffer",
               firstVertex, _vertexCount);
    // Subtracting avoids the overflow that firstVertex + count could have. In a 10-vertex buffer,
    // 5 vertices from vertex 8 are cut to 2.
    if (count > _vertexCount - firstVertex) {
        count = _vertexCount - firstVertex;
    }
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, _vbo));
    TS_GL_CHECK(glBufferSubData(GL_ARRAY_BUFFER, GLintptr(firstVertex) * _sizePerVertex,
                                GLsizeiptr(count) * _sizePerVertex, vertices));
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    return true;
}

} // namespace tessel
