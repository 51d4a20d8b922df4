/*
 * Describes the interleaved position, colour and texture coordinate of TexturedVertex to GL,
 * either as byte offsets into the bound array buffer or as client memory addresses. Neither form
 * enables the attribute arrays or binds a buffer; the caller does both.
 */
#include "renderer/TexturedVertexLayout.h"

#include <GLES2/gl2.h>

#include <cstddef>

#include "platform/GLCheck.h"
#include "renderer/TexturedVertex.h"

namespace tessel {

void pointTexturedVertexAttribs(size_t firstVertex) {
    constexpr GLsizei kStride = sizeof(TexturedVertex);
    // Skipping vertices moves the base instead of the indices: for firstVertex 10 it is 240, so
    // positions start at byte 240, colours at 252 and texture coordinates at 256.
    const size_t base = firstVertex * sizeof(TexturedVertex);
    TS_GL_CHECK(
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, kStride,
                              reinterpret_cast<const void*>(base + offsetof(TexturedVertex, vertices))));
    TS_GL_CHECK(
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                              reinterpret_cast<const void*>(base + offsetof(TexturedVertex, colors))));
    TS_GL_CHECK(
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kStride,
                              reinterpret_cast<const void*>(base + offsetof(TexturedVertex, texCoords))));
}

void pointTexturedVertexAttribs(const TexturedVertex* vertices) {
    constexpr GLsizei kStride = sizeof(TexturedVertex);
    TS_GL_CHECK(glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, kStride,
                                      &vertices->vertices));
    // GL_TRUE normalizes the colour bytes, so 255 reaches the shader as 1.0.
    TS_GL_CHECK(glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                                      &vertices->colors));
    TS_GL_CHECK(glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kStride,
                                      &vertices->texCoords));
}

} // namespace tessel
