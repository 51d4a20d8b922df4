/*
 * Issues one GL draw call over a range of vertex data, by index when there is an index buffer and
 * in plain vertex order otherwise. The primitive holds references to both sources until it is
 * destroyed. The range starts out empty, so a count has to be set before draw shows anything.
 */
#include "renderer/Primitive.h"

#include <cstdint>
#include <new>

#include "base/Macros.h"
#include "platform/GLCheck.h"
#include "renderer/GLStateCache.h"
#include "renderer/IndexBuffer.h"
#include "renderer/VertexData.h"

namespace tessel {

Primitive* Primitive::create(VertexData* vertexData, IndexBuffer* indexBuffer, GLenum type) {
    if (vertexData == nullptr) {
        return nullptr;
    }
    auto* primitive = new (std::nothrow) Primitive();
    if (primitive == nullptr) {
        return nullptr;
    }
    primitive->_vertexData = vertexData;
    vertexData->retain();
    primitive->_indices = indexBuffer;
    TS_SAFE_RETAIN(indexBuffer);
    primitive->_type = type;
    primitive->autorelease();
    return primitive;
}

Primitive::~Primitive() {
    TS_SAFE_RELEASE(_vertexData);
    TS_SAFE_RELEASE(_indices);
}

void Primitive::draw() {
    if (_vertexData == nullptr) {
        return;
    }
    _vertexData->use();
    if (_indices != nullptr) {
        const GLenum indexType =
            _indices->getType() == IndexBuffer::INDEX_TYPE_SHORT_16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
        TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indices->getVBO()));
        // With an element buffer bound, GL reads the pointer as a byte offset: a start of 6
        // becomes 12 for 16-bit indices and 24 for 32-bit ones. Widening to intptr_t first keeps
        // the product from overflowing int.
        TS_GL_CHECK(
            glDrawElements(_type, _count, indexType,
                           reinterpret_cast<const void*>(intptr_t(_start) * _indices->getSizePerIndex())));
    } else {
        TS_GL_CHECK(glDrawArrays(_type, _start, _count));
    }
    TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
}

} // namespace tessel
