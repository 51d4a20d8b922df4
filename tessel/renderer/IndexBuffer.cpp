/*
 * Allocates a GL element buffer of fixed size and copies index ranges into it. create runs init,
 * which reserves the storage without contents, and updateIndices fills it afterwards. Both unbind
 * any VAO before touching the element binding and leave no element buffer bound.
 */
#include "renderer/IndexBuffer.h"

#include <cstdint>
#include <limits>
#include <new>

#include "base/Log.h"
#include "base/Macros.h"
#include "platform/GLCheck.h"
#include "renderer/GLStateCache.h"

namespace tessel {

IndexBuffer* IndexBuffer::create(IndexType type, int indexCount, GLenum usage) {
    auto* buffer = new (std::nothrow) IndexBuffer();
    if (buffer == nullptr) {
        return nullptr;
    }
    if (!buffer->init(type, indexCount, usage)) {
        // init refuses a bad size before it generates a GL buffer, so there is no buffer name to
        // delete here.
        buffer->release();
        return nullptr;
    }
    buffer->autorelease();
    return buffer;
}

bool IndexBuffer::init(IndexType type, int indexCount, GLenum usage) {
    TS_FAIL_IF(indexCount < 1, false, "index buffer: %d indices cannot be allocated", indexCount);
    _type = type;
    // Computed in 64 bits so that the limit test sees the true size: at 4 bytes per index,
    // 536870911 indices (2147483644 bytes) pass and one more is refused.
    const int64_t bytes = int64_t(getSizePerIndex()) * indexCount;
    TS_FAIL_IF(bytes > std::numeric_limits<int32_t>::max(), false,
               "index buffer: %d indices exceed the 2 GiB a buffer can hold", indexCount);
    _indexCount = indexCount;
    _usage = usage;

    // The element binding belongs to the bound vertex array object: leave none bound, or its mesh would
    // lose its index buffer when we unbind ours.
    GLStateCache::bindVAO(0);
    TS_GL_CHECK(glGenBuffers(1, &_vbo));
    TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _vbo));
    TS_GL_CHECK(glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(bytes), nullptr, _usage));
    TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
    return true;
}

IndexBuffer::~IndexBuffer() {
    if (_vbo != 0 && glIsBuffer(_vbo)) {
        TS_GL_CHECK(glDeleteBuffers(1, &_vbo));
        _vbo = 0;
    }
}

bool IndexBuffer::updateIndices(const void* indices, int count, int firstIndex) {
    if (indices == nullptr || count < 1) {
        return false;
    }
    if (firstIndex < 0) {
        firstIndex = 0;
    }
    TS_FAIL_IF(firstIndex >= _indexCount, false, "index buffer: first index %d of a %d-index buffer",
               firstIndex, _indexCount);
    // A range past the end is cut and still returns true: 20 indices from 90 in a 100-index buffer
    // become 10. Subtracting, rather than adding count to firstIndex, cannot overflow.
    if (count > _indexCount - firstIndex) {
        count = _indexCount - firstIndex;
    }
    const int sizePerIndex = getSizePerIndex();
    GLStateCache::bindVAO(0);
    TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _vbo));
    TS_GL_CHECK(glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(firstIndex) * sizePerIndex,
                                GLsizeiptr(count) * sizePerIndex, indices));
    TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
    return true;
}

} // namespace tessel
