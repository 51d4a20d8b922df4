// The GPU side of one mesh of a 3D model: one vertex buffer with its attribute layout and streams, and
// the index data of each of the mesh's parts.
#pragma once

#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/RefVector.h"
#include "renderer/MeshVertexAttrib.h"

namespace tessel {

class MeshIndexData;
struct MeshData;
class VertexBuffer;
class VertexData;

class MeshVertexData : public Ref {
public:
    /// Mesh data over the vertex buffer (retained) laid out as `attributes`: one stream per attribute at
    /// its running offset. Autoreleased; null for a null buffer. The parts are added with
    /// addMeshIndexData.
    static MeshVertexData* create(VertexBuffer* vertexBuffer,
                                  const std::vector<MeshVertexAttrib>& attributes);

    /// The GPU side of a mesh record: one vertex buffer with all of its vertices and, per index list in
    /// record order, a 16-bit index buffer with the part's id and box (the record's boxes when there is one
    /// a part, else computed from the vertices the part uses). Autoreleased. Null, logged, when the layout
    /// is unusable (stride 0, an attribute larger than its bytes) or there are no vertices; a part that is
    /// empty or indexes past the vertices is skipped with a log line, the others keep their order.
    static MeshVertexData* create(const MeshData& meshData);

    /// Releases the streams, the vertex buffer and every index data.
    ~MeshVertexData() override;

    /// Appends a part (retained); null is ignored.
    void addMeshIndexData(MeshIndexData* indexData);
    /// The first part whose id equals `id` exactly, or null.
    MeshIndexData* getMeshIndexDataById(const std::string& id) const;
    size_t getMeshIndexDataCount() const { return _indexDatas.size(); }
    MeshIndexData* getMeshIndexDataByIndex(size_t index) const;

    /// Whether an attribute of the layout feeds that semantic.
    bool hasVertexAttrib(int semantic) const;

    VertexBuffer* getVertexBuffer() const { return _vertexBuffer; }
    VertexData* getVertexData() const { return _vertexData; }
    const std::vector<MeshVertexAttrib>& getMeshVertexAttribs() const { return _attributes; }

protected:
    MeshVertexData() = default;

    VertexData* _vertexData = nullptr;
    VertexBuffer* _vertexBuffer = nullptr;
    RefVector<MeshIndexData*> _indexDatas;
    std::vector<MeshVertexAttrib> _attributes;
};

} // namespace tessel
