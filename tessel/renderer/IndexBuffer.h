// A GL_ELEMENT_ARRAY_BUFFER of 16- or 32-bit indices on the GPU, filled in parts. No copy is kept in
// main memory.
#pragma once

#include <GLES2/gl2.h>

#include "base/Ref.h"

namespace tessel {

class IndexBuffer : public Ref {
public:
    /// The width of one index. 32-bit indices need GL_OES_element_index_uint to be drawn.
    enum IndexType : int {
        INDEX_TYPE_SHORT_16 = 0,
        INDEX_TYPE_UINT_32 = 1,
    };

    /// A buffer of `indexCount` indices of the type, allocated with no contents and the usage hint.
    /// Autoreleased; null, with a log line, when the count is below 1 or the bytes do not fit GL's size
    /// type. Main thread.
    static IndexBuffer* create(IndexType type, int indexCount, GLenum usage = GL_STATIC_DRAW);

    /// Deletes the GL buffer when it still is one.
    ~IndexBuffer() override;

    /// Writes `count` indices from `indices` starting at index `firstIndex` (negative counts as 0); a
    /// range past the end is cut at the end. False when there is no data, `count` is below 1 or the
    /// first index lies past the end (nothing is written). Main thread.
    bool updateIndices(const void* indices, int count, int firstIndex);

    IndexType getType() const { return _type; }
    /// 2 for 16-bit indices, 4 otherwise.
    int getSizePerIndex() const { return _type == INDEX_TYPE_SHORT_16 ? 2 : 4; }
    int getIndexNumber() const { return _indexCount; }
    GLenum getUsage() const { return _usage; }
    /// The GL buffer name.
    GLuint getVBO() const { return _vbo; }

protected:
    IndexBuffer() = default;
    bool init(IndexType type, int indexCount, GLenum usage);

    GLuint _vbo = 0;
    IndexType _type = INDEX_TYPE_SHORT_16;
    int _indexCount = 0;
    GLenum _usage = GL_STATIC_DRAW;
};

} // namespace tessel
