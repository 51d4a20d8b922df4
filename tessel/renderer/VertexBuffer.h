// A GL_ARRAY_BUFFER of fixed-size vertices on the GPU, filled in parts. No copy is kept in main memory.
#pragma once

#include <GLES2/gl2.h>

#include "base/Ref.h"

namespace tessel {

class VertexBuffer : public Ref {
public:
    /// A buffer of `vertexCount` vertices of `sizePerVertex` bytes, allocated with no contents and the
    /// usage hint (GL_STATIC_DRAW, GL_DYNAMIC_DRAW ...). Autoreleased; null, with a log line, when a size
    /// is not positive or the bytes do not fit GL's size type. Main thread.
    static VertexBuffer* create(int sizePerVertex, int vertexCount, GLenum usage = GL_STATIC_DRAW);

    /// Deletes the GL buffer when it still is one.
    ~VertexBuffer() override;

    /// Writes `count` vertices from `vertices` starting at vertex `firstVertex` (negative counts as 0);
    /// a range past the end is cut at the end. False when there is no data, `count` is below 1 or the
    /// first vertex lies past the end (nothing is written). Main thread.
    bool updateVertices(const void* vertices, int count, int firstVertex);

    /// Bytes of one vertex: the stride of every attribute in the buffer.
    int getSizePerVertex() const { return _sizePerVertex; }
    int getVertexNumber() const { return _vertexCount; }
    GLenum getUsage() const { return _usage; }
    /// The GL buffer name.
    GLuint getVBO() const { return _vbo; }

protected:
    VertexBuffer() = default;
    bool init(int sizePerVertex, int vertexCount, GLenum usage);

    GLuint _vbo = 0;
    int _sizePerVertex = 0;
    int _vertexCount = 0;
    GLenum _usage = GL_STATIC_DRAW;
};

} // namespace tessel
