// One attribute of a 3D mesh's vertex layout, as the model readers store it. The attributes of a mesh
// lie in each vertex one after another in list order.
#pragma once

#include <cstdint>

namespace tessel {

struct MeshVertexAttrib {
    /// Components of the attribute.
    int32_t componentCount = 0;
    /// GL type of one component (GL_FLOAT).
    uint32_t componentType = 0;
    /// The vertex attribute location it feeds (GLProgram::VERTEX_ATTRIB_POSITION ...), -1 when unknown.
    int32_t semantic = -1;
    /// Bytes of the attribute in a vertex.
    int32_t byteSize = 0;
};

} // namespace tessel
