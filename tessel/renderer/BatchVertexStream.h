// The vertex store of one of the renderer's batches: a GL array buffer of a fixed capacity and an array
// of the renderer's own of the same size. While a batch is filled its vertices go straight into the
// mapped GL store where the context can map buffers, so nothing is copied again before the draw; without
// mapping (not offered, turned off, or failed) they go into the own array, uploaded once per batch.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>

#include "renderer/TexturedVertex.h"

namespace tessel {

class BatchVertexStream {
public:
    /// Allocates the own array of `capacity` vertices. No GL call.
    explicit BatchVertexStream(int64_t capacity);
    /// No GL call: deleting the GL buffer, which stays the caller's, gives up an open mapping.
    ~BatchVertexStream() = default;

    BatchVertexStream(const BatchVertexStream&) = delete;
    BatchVertexStream& operator=(const BatchVertexStream&) = delete;

    /// The GL buffer the batch draws from; the caller made it and gave it the capacity in bytes.
    void setBuffer(GLuint buffer) { _buffer = buffer; }
    /// Whether batches are written through a mapping when the context offers one (default on).
    void setMappingEnabled(bool enabled) { _mappingEnabled = enabled; }
    bool isMappingEnabled() const { return _mappingEnabled; }

    /// Where the open batch's vertices are written, the first batch vertex at index 0: the mapped GL
    /// store, or the own array. Opens the batch at its first call (mapping leaves GL_ARRAY_BUFFER
    /// unbound). Main thread, context current.
    TexturedVertex* open() { return _writeTo != nullptr ? _writeTo : openBatch(); }
    bool isOpen() const { return _writeTo != nullptr; }
    /// Whether the open batch is written into the mapped GL store.
    bool isMapped() const { return _mapped; }

    /// With the buffer bound to GL_ARRAY_BUFFER: makes the GL buffer hold the batch's first `count`
    /// vertices and closes the batch. False when the mapped store was lost before it was unmapped: the
    /// caller writes the vertices again into ownVertices() and calls upload(count).
    bool close(int64_t count);
    /// With the buffer bound: orphans its store and uploads the first `count` vertices of the own array.
    void upload(int64_t count) { upload(_own.get(), count); }
    /// The same from `vertices`, any array of at least `count` vertices (at most the capacity).
    void upload(const TexturedVertex* vertices, int64_t count);
    /// Closes the batch without drawing it (an open mapping is given up).
    void discard();

    TexturedVertex* ownVertices() { return _own.get(); }

private:
    TexturedVertex* openBatch();

    std::unique_ptr<TexturedVertex[]> _own;
    int64_t _capacity;
    GLuint _buffer = 0;
    TexturedVertex* _writeTo = nullptr;
    bool _mapped = false;
    bool _mappingEnabled = true;
    // Each failure is logged once per stream: a driver that fails every frame would flood the log.
    bool _reportedMapFailure = false;
    bool _reportedLostStore = false;
};

} // namespace tessel
