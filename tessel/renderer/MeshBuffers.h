// What the renderer reads of one part of a 3D mesh: its vertex buffer with the vertex layout and its
// index buffer. The 3D module's MeshIndexData implements it, so the renderer needs nothing from the 3D
// layer above it.
#pragma once

#include <vector>

#include "base/Ref.h"
#include "renderer/MeshVertexAttrib.h"

namespace tessel {

class IndexBuffer;
class VertexBuffer;

class MeshBuffers : public Ref {
public:
    /// The vertex buffer of the mesh the part belongs to; its vertex size is the attributes' stride.
    virtual VertexBuffer* getVertexBuffer() const = 0;
    /// The part's indices.
    virtual IndexBuffer* getIndexBuffer() const = 0;
    /// The vertex layout of the mesh, in the order the attributes lie in a vertex.
    virtual const std::vector<MeshVertexAttrib>& getMeshVertexAttribs() const = 0;
};

} // namespace tessel
