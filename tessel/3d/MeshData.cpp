/*
 * Sums a vertex's bytes from its attributes, looks up part ids without failing on a short id list,
 * and frees the records a list owns.
 */
#include "3d/MeshData.h"

namespace tessel {

int32_t MeshData::strideInBytes() const {
    int32_t stride = 0;
    for (const MeshVertexAttrib& attribute : attributes) {
        stride += attribute.byteSize;
    }
    return stride;
}

const std::string& MeshData::partIdAt(size_t index) const {
    static const std::string kNoId;
    return index < partIds.size() ? partIds[index] : kNoId;
}

void MeshDatas::reset() {
    for (MeshData* mesh : meshDatas) {
        delete mesh;
    }
    meshDatas.clear();
}

} // namespace tessel
