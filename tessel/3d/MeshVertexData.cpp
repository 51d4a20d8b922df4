/*
 * Turns a mesh record into one interleaved vertex buffer shared by the parts, plus an index buffer
 * for each usable part. The create that takes a record checks the layout and vertex count, hands
 * the filled buffer to the other create, which describes its streams, and then adds the parts. A
 * bad layout or vertex count fails the whole mesh, while a bad part is only logged and skipped.
 * Parts point back here without retaining, so the destructor has to cut those links.
 */
#include "3d/MeshVertexData.h"

#include <new>

#include "3d/Bundle3D.h"
#include "3d/MeshData.h"
#include "3d/MeshIndexData.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "math/AABB.h"
#include "renderer/IndexBuffer.h"
#include "renderer/VertexBuffer.h"
#include "renderer/VertexData.h"

namespace tessel {
namespace {

// Whether the layout can be streamed: every attribute of 1 to 4 floats inside its own bytes, the
// position (read for the boxes) first.
bool isUsableLayout(const std::vector<MeshVertexAttrib>& attributes, int stride) {
    // The stride must be a multiple of 4 because create counts vertices in floats: 32 bytes make 8
    // floats a vertex.
    if (stride <= 0 || stride % 4 != 0 || attributes.empty() || attributes[0].componentCount < 3) {
        return false;
    }
    for (const MeshVertexAttrib& attribute : attributes) {
        // Bytes beyond the components are allowed as padding: 3 components need at least 12 bytes,
        // and 16 also passes.
        if (attribute.componentCount < 1 || attribute.componentCount > 4 ||
            attribute.byteSize < attribute.componentCount * 4) {
            return false;
        }
    }
    return true;
}

} // namespace

MeshVertexData* MeshVertexData::create(const MeshData& meshData) {
    const int stride = meshData.strideInBytes();
    TS_FAIL_IF(!isUsableLayout(meshData.attributes, stride), nullptr,
               "mesh data: unusable vertex layout (%zu attributes, stride %d bytes)",
               meshData.attributes.size(), stride);
    const int floatsPerVertex = stride / 4;
    // Integer division drops a trailing partial vertex: 100 floats at 8 a vertex give 12 vertices
    // and leave 4 floats unused.
    const size_t vertexCount = meshData.vertexFloats.size() / size_t(floatsPerVertex);
    TS_FAIL_IF(vertexCount == 0, nullptr, "mesh data: no vertices (%zu floats, stride %d bytes)",
               meshData.vertexFloats.size(), stride);
    // 16-bit indices reach 65,536 vertices; a larger buffer could never be drawn whole.
    TS_FAIL_IF(vertexCount > 65536, nullptr, "mesh data: %zu vertices, above the 65536 of 16-bit indices",
               vertexCount);
    VertexBuffer* vertexBuffer = VertexBuffer::create(stride, int(vertexCount), GL_STATIC_DRAW);
    TS_FAIL_IF(vertexBuffer == nullptr, nullptr, "mesh data: no vertex buffer for %zu vertices", vertexCount);
    vertexBuffer->updateVertices(meshData.vertexFloats.data(), int(vertexCount), 0);
    MeshVertexData* data = create(vertexBuffer, meshData.attributes);
    if (data == nullptr) {
        return nullptr;
    }
    // Stored boxes are used only when their count matches the parts; otherwise each box is
    // computed from the vertices the part indexes.
    const bool hasBoxes = meshData.partBoxes.size() == meshData.partIndices.size();
    for (size_t part = 0; part < meshData.partIndices.size(); ++part) {
        const std::vector<uint16_t>& indices = meshData.partIndices[part];
        const std::string& id = meshData.partIdAt(part);
        if (indices.empty()) {
            log("mesh data: part %zu ('%s') has no indices; skipped", part, id.c_str());
            continue;
        }
        uint16_t largest = 0;
        for (uint16_t index : indices) {
            largest = index > largest ? index : largest;
        }
        // Checking the largest index covers the whole list: with 100 vertices, 99 passes, while
        // 100 would read past the buffer and drops the part.
        if (largest >= vertexCount) {
            log("mesh data: part %zu ('%s') uses vertex %u of %zu; skipped", part, id.c_str(),
                unsigned(largest), vertexCount);
            continue;
        }
        IndexBuffer* indexBuffer =
            IndexBuffer::create(IndexBuffer::INDEX_TYPE_SHORT_16, int(indices.size()), GL_STATIC_DRAW);
        if (indexBuffer == nullptr) {
            log("mesh data: no index buffer for part %zu ('%s'); skipped", part, id.c_str());
            continue;
        }
        indexBuffer->updateIndices(indices.data(), int(indices.size()), 0);
        const AABB box =
            hasBoxes ? meshData.partBoxes[part] : Bundle3D::computePartBox(meshData, stride, indices);
        data->addMeshIndexData(MeshIndexData::create(id, data, indexBuffer, box));
    }
    return data;
}

MeshVertexData* MeshVertexData::create(VertexBuffer* vertexBuffer,
                                       const std::vector<MeshVertexAttrib>& attributes) {
    if (vertexBuffer == nullptr) {
        return nullptr;
    }
    auto* data = new (std::nothrow) MeshVertexData();
    if (data == nullptr) {
        return nullptr;
    }
    data->_vertexBuffer = vertexBuffer;
    vertexBuffer->retain();
    data->_vertexData = VertexData::create();
    // A null stream description does not fail the create: the loop then sets no streams and the
    // data is still returned.
    TS_SAFE_RETAIN(data->_vertexData);
    int offset = 0;
    for (const MeshVertexAttrib& attribute : attributes) {
        if (data->_vertexData != nullptr && attribute.semantic >= 0) {
            StreamAttribute stream;
            stream.normalize = false;
            stream.offset = offset;
            stream.semantic = attribute.semantic;
            stream.type = attribute.componentType;
            stream.size = attribute.componentCount;
            data->_vertexData->setStream(vertexBuffer, stream);
        }
        // Advances even for an attribute given no stream, so later ones keep their place in the
        // vertex: sizes 12, 4 and 8 give offsets 0, 12 and 16.
        offset += attribute.byteSize;
    }
    data->_attributes = attributes;
    data->autorelease();
    return data;
}

MeshVertexData::~MeshVertexData() {
    // A part can outlive us (a vertex attribute binding retains it): cut its back link, or it would
    // read a freed object.
    for (MeshIndexData* indexData : _indexDatas) {
        // A part made for other vertex data can be added too, and its link must stay as it is.
        if (indexData->_vertexData == this) {
            indexData->_vertexData = nullptr;
        }
    }
    TS_SAFE_RELEASE(_vertexData);
    TS_SAFE_RELEASE(_vertexBuffer);
}

void MeshVertexData::addMeshIndexData(MeshIndexData* indexData) {
    // MeshIndexData::create returns null when its allocation fails, and the record's create passes
    // that straight in.
    if (indexData != nullptr) {
        _indexDatas.pushBack(indexData);
    }
}

MeshIndexData* MeshVertexData::getMeshIndexDataById(const std::string& id) const {
    for (MeshIndexData* indexData : _indexDatas) {
        // The first match wins, so among parts sharing an id, such as the empty one, only the
        // earliest can be found this way.
        if (indexData->getId() == id) {
            return indexData;
        }
    }
    return nullptr;
}

MeshIndexData* MeshVertexData::getMeshIndexDataByIndex(size_t index) const {
    // Counts the parts kept, not those in the record: if record part 0 was skipped, part 1 is at
    // index 0.
    return index < _indexDatas.size() ? _indexDatas.at(index) : nullptr;
}

bool MeshVertexData::hasVertexAttrib(int semantic) const {
    for (const MeshVertexAttrib& attribute : _attributes) {
        if (attribute.semantic == semantic) {
            return true;
        }
    }
    return false;
}

} // namespace tessel
