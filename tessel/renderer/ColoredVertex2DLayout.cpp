/*
 * Describes the interleaved vertex to GL, taking stride and offsets from the struct itself.
 */
#include "renderer/ColoredVertex2DLayout.h"

#include <GLES2/gl2.h>

#include <cstddef>

#include "platform/GLCheck.h"
#include "renderer/ColoredVertex2D.h"

namespace tessel {

void pointColoredVertex2DAttribs() {
    constexpr GLsizei kStride = sizeof(ColoredVertex2D);
    // The pointer argument is a byte offset only while an array buffer is bound.
    TS_GL_CHECK(glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, kStride,
                                      reinterpret_cast<const void*>(offsetof(ColoredVertex2D, vertices))));
    // GL_TRUE scales bytes to 0..1, so 255 reaches the shader as 1.0 rather than 255.0.
    TS_GL_CHECK(glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                                      reinterpret_cast<const void*>(offsetof(ColoredVertex2D, colors))));
    TS_GL_CHECK(glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kStride,
                                      reinterpret_cast<const void*>(offsetof(ColoredVertex2D, texCoords))));
}

} // namespace tessel
