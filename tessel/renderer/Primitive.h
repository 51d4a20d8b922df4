// A range of vertex data drawn as one GL primitive, with or without an index buffer.
#pragma once

#include <GLES2/gl2.h>

#include "base/Ref.h"

namespace tessel {

class IndexBuffer;
class VertexData;

class Primitive : public Ref {
public:
    /// A primitive of the vertex data (retained) and the optional index buffer (retained), drawing `type`
    /// (GL_TRIANGLES ...) from 0 with count 0 until set. Autoreleased; null without vertex data.
    static Primitive* create(VertexData* vertexData, IndexBuffer* indexBuffer, GLenum type);

    ~Primitive() override;

    /// Nothing without vertex data. Otherwise uses the vertex data and draws `count` elements from
    /// `start` (indices of the index buffer, else vertices), then unbinds both buffers. The program
    /// must be set up. Main thread.
    void draw();

    void setStart(int start) { _start = start; }
    int getStart() const { return _start; }
    void setCount(int count) { _count = count; }
    int getCount() const { return _count; }
    GLenum getType() const { return _type; }
    VertexData* getVertexData() const { return _vertexData; }
    IndexBuffer* getIndexData() const { return _indices; }

protected:
    Primitive() = default;

    VertexData* _vertexData = nullptr;
    IndexBuffer* _indices = nullptr;
    int _start = 0;
    int _count = 0;
    GLenum _type = GL_POINTS;
};

} // namespace tessel
