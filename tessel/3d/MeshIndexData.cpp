/*
 * Ties one retained index buffer to the vertex data that owns the part, and answers vertex buffer
 * and layout queries through that back link, which may be null.
 */
#include "3d/MeshIndexData.h"

#include <new>

#include "3d/MeshVertexData.h"
#include "base/Macros.h"
#include "renderer/IndexBuffer.h"

namespace tessel {

MeshIndexData* MeshIndexData::create(const std::string& id, MeshVertexData* vertexData,
                                     IndexBuffer* indexBuffer, const AABB& aabb) {
    if (indexBuffer == nullptr) {
        return nullptr;
    }
    auto* data = new (std::nothrow) MeshIndexData();
    if (data == nullptr) {
        return nullptr;
    }
    data->_id = id;
    // Not retained: the vertex data holds its parts, so a retain here would form a cycle that
    // keeps both alive.
    data->_vertexData = vertexData;
    data->_indexBuffer = indexBuffer;
    indexBuffer->retain();
    data->_aabb = aabb;
    data->autorelease();
    return data;
}

MeshIndexData::~MeshIndexData() {
    TS_SAFE_RELEASE(_indexBuffer);
}

VertexBuffer* MeshIndexData::getVertexBuffer() const {
    return _vertexData != nullptr ? _vertexData->getVertexBuffer() : nullptr;
}

const std::vector<MeshVertexAttrib>& MeshIndexData::getMeshVertexAttribs() const {
    // Static, so the returned reference stays valid after the call.
    static const std::vector<MeshVertexAttrib> kNone;
    return _vertexData != nullptr ? _vertexData->getMeshVertexAttribs() : kNone;
}

} // namespace tessel
