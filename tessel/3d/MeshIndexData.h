// One part of a 3D mesh: an index buffer into its mesh's vertices, with an id and a bounding box. It is
// what the renderer's vertex attribute bindings read (MeshBuffers).
#pragma once

#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "math/AABB.h"
#include "renderer/MeshBuffers.h"

namespace tessel {

class IndexBuffer;
class MeshVertexData;

class MeshIndexData : public MeshBuffers {
public:
    /// A part of `vertexData` (a back link, not retained: the vertex data owns its parts) with the index
    /// buffer (retained) and a copy of the box. Autoreleased; null for a null index buffer.
    static MeshIndexData* create(const std::string& id, MeshVertexData* vertexData, IndexBuffer* indexBuffer,
                                 const AABB& aabb);

    /// Releases the index buffer.
    ~MeshIndexData() override;

    /// The vertex buffer of the owning mesh data; null without one.
    VertexBuffer* getVertexBuffer() const override;
    IndexBuffer* getIndexBuffer() const override { return _indexBuffer; }
    /// The owning mesh data's layout; empty without one.
    const std::vector<MeshVertexAttrib>& getMeshVertexAttribs() const override;

    MeshVertexData* getMeshVertexData() const { return _vertexData; }
    const AABB& getAABB() const { return _aabb; }
    const std::string& getId() const { return _id; }
    /// GL_TRIANGLES.
    GLenum getPrimitiveType() const { return _primitiveType; }

protected:
    friend class MeshVertexData;

    MeshIndexData() = default;

    IndexBuffer* _indexBuffer = nullptr;
    MeshVertexData* _vertexData = nullptr;
    AABB _aabb;
    std::string _id;
    GLenum _primitiveType = GL_TRIANGLES;
};

} // namespace tessel
