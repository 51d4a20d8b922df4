#include "3d/MeshVertexData.h"

#include <new>

#include "3d/MeshIndexData.h"
#include "base/Macros.h"
#include "renderer/VertexBuffer.h"
#include "renderer/VertexData.h"

namespace tessel {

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
        if (indexData->_vertexData == this) {
            indexData->_vertexData = nullptr;
        }
    }
    TS_SAFE_RELEASE(_vertexData);
    TS_SAFE_RELEASE(_vertexBuffer);
}

void MeshVertexData::addMeshIndexData(MeshIndexData* indexData) {
    if (indexData != nullptr) {
        _indexDatas.pushBack(indexData);
    }
}

MeshIndexData* MeshVertexData::getMeshIndexDataById(const std::string& id) const {
    for (MeshIndexData* indexData : _indexDatas) {
        if (indexData->getId() == id) {
            return indexData;
        }
    }
    return nullptr;
}

MeshIndexData* MeshVertexData::getMeshIndexDataByIndex(size_t index) const {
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
