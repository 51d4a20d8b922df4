// The mesh records the model readers fill: one shared interleaved vertex array per mesh and the index
// list, id and box of each of its parts. Plain data, owned by the caller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/AABB.h"
#include "renderer/MeshVertexAttrib.h"

namespace tessel {

struct MeshData {
    /// Vertices interleaved: vertex i starts at float i * (stride / 4), the attributes in list order.
    std::vector<float> vertexFloats;
    /// The float count as the file stored it (oldest layouts only); consumers use vertexFloats.size().
    int32_t vertexFloatCount = 0;
    /// One index list per part; indices count vertices, not floats.
    std::vector<std::vector<uint16_t>> partIndices;
    /// Part ids in partIndices order; may be shorter (old layouts store none): a part without one has
    /// the empty id.
    std::vector<std::string> partIds;
    /// One model-space box per part.
    std::vector<AABB> partBoxes;
    /// Parts read, as the newer readers record it; consumers use partIndices.size().
    int32_t partCount = 0;
    /// The vertex layout; the position comes first.
    std::vector<MeshVertexAttrib> attributes;
    /// The attribute count as the reader stored it.
    int32_t attributeCount = 0;

    /// Bytes of one vertex: the sum of the attributes' byte sizes.
    int32_t strideInBytes() const;
    /// The id of part `index`, empty when the file stored none.
    const std::string& partIdAt(size_t index) const;
};

/// An owned list of mesh records: reset deletes every record.
class MeshDatas {
public:
    MeshDatas() = default;
    MeshDatas(const MeshDatas&) = delete;
    MeshDatas& operator=(const MeshDatas&) = delete;
    ~MeshDatas() { reset(); }

    /// Deletes every record and empties the list.
    void reset();

    std::vector<MeshData*> meshDatas;
};

} // namespace tessel
