#include "renderer/BatchVertexStream.h"

#include <GLES2/gl2ext.h>

#include "base/Log.h"
#include "platform/GLCheck.h"
#include "renderer/GLExtensions.h"

namespace tessel {

BatchVertexStream::BatchVertexStream(int64_t capacity)
    : _own(new TexturedVertex[size_t(capacity)]()), _capacity(capacity) {}

TexturedVertex* BatchVertexStream::openBatch() {
    _mapped = false;
    _writeTo = _own.get();
    if (!_mappingEnabled || _buffer == 0 || !GLExtensions::hasMapBuffer()) {
        return _writeTo;
    }
    const auto bytes = GLsizeiptr(sizeof(TexturedVertex)) * GLsizeiptr(_capacity);
    void* store = nullptr;
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, _buffer));
    if (GLExtensions::hasMapBufferRange()) {
        // Invalidating the whole store lets the driver give us fresh storage while the previous batch's
        // draw may still read the old one, without a wait.
        TS_GL_CHECK(store = GLExtensions::mapBufferRange(
                        GL_ARRAY_BUFFER, 0, bytes, GL_MAP_WRITE_BIT_EXT | GL_MAP_INVALIDATE_BUFFER_BIT_EXT));
    } else {
        // The same through an orphaned store, at the full capacity so any batch fits.
        TS_GL_CHECK(glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW));
        TS_GL_CHECK(store = GLExtensions::mapBuffer(GL_ARRAY_BUFFER));
    }
    // Other commands' client-side arrays would read a bound array buffer's offsets as pointers.
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    if (store != nullptr) {
        _mapped = true;
        _writeTo = static_cast<TexturedVertex*>(store);
    } else if (!_reportedMapFailure) {
        _reportedMapFailure = true;
        log("renderer: mapping a batch vertex buffer failed; batches are uploaded from the renderer's own "
            "array instead");
    }
    return _writeTo;
}

bool BatchVertexStream::close(int64_t count) {
    const bool mapped = _mapped;
    const bool open = _writeTo != nullptr;
    _writeTo = nullptr;
    _mapped = false;
    if (!open) {
        return true;
    }
    if (!mapped) {
        upload(count);
        return true;
    }
    if (GLExtensions::unmapBuffer(GL_ARRAY_BUFFER)) {
        return true;
    }
    if (!_reportedLostStore) {
        _reportedLostStore = true;
        log("renderer: a mapped batch vertex store was lost before its draw; its vertices are written again "
            "and uploaded");
    }
    return false;
}

void BatchVertexStream::upload(const TexturedVertex* vertices, int64_t count) {
    // Orphaned at the full capacity, so a later batch can map the whole store again.
    TS_GL_CHECK(glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(TexturedVertex)) * GLsizeiptr(_capacity),
                             nullptr, GL_DYNAMIC_DRAW));
    TS_GL_CHECK(glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(sizeof(TexturedVertex)) * GLsizeiptr(count),
                                vertices));
}

void BatchVertexStream::discard() {
    if (_mapped) {
        TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, _buffer));
        GLExtensions::unmapBuffer(GL_ARRAY_BUFFER);
        TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    }
    _writeTo = nullptr;
    _mapped = false;
}

} // namespace tessel
