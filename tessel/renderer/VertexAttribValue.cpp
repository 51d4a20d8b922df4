/*
 * Keeps the arguments of one attribute pointer on the CPU side in setPointer() and passes them to
 * GL only in apply(), so the same setup can be replayed each time its buffer is bound.
 */
#include "renderer/VertexAttribValue.h"

#include "platform/GLCheck.h"
#include "renderer/GLProgram.h"

namespace tessel {

void VertexAttribValue::setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                   const void* pointer) {
    _size = size;
    _type = type;
    _normalized = normalized;
    _stride = stride;
    _pointer = pointer;
    _enabled = true;
}

void VertexAttribValue::apply() const {
    if (!_enabled || _attribute == nullptr) {
        return;
    }
    TS_GL_CHECK(glVertexAttribPointer(_attribute->index, _size, _type, _normalized, _stride, _pointer));
}

} // namespace tessel
