// The pointer setup of one vertex attribute of a program: what glVertexAttribPointer is given for it.
// Program states and vertex attribute bindings keep one per active attribute.
#pragma once

#include <GLES2/gl2.h>

namespace tessel {

struct VertexAttrib;

class VertexAttribValue {
public:
    /// A disabled value for the attribute record (owned by the program; may be null until set).
    explicit VertexAttribValue(const VertexAttrib* attribute = nullptr) : _attribute(attribute) {}

    /// Stores the five glVertexAttribPointer arguments and marks the value enabled. `pointer` is a byte
    /// offset when a buffer is bound at apply time, else an address the caller keeps alive.
    void setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer);

    /// glVertexAttribPointer at the record's location; nothing while disabled or without a record. The
    /// buffer the offset refers to must be bound. Main thread.
    void apply() const;

    const VertexAttrib* getVertexAttrib() const { return _attribute; }
    /// The program's current record for the same name (after the program was linked again).
    void setVertexAttrib(const VertexAttrib* attribute) { _attribute = attribute; }

    bool isEnabled() const { return _enabled; }
    GLint getSize() const { return _size; }
    GLenum getType() const { return _type; }
    GLboolean isNormalized() const { return _normalized; }
    GLsizei getStride() const { return _stride; }
    const void* getPointer() const { return _pointer; }

private:
    const VertexAttrib* _attribute = nullptr;
    bool _enabled = false;
    GLint _size = 0;
    GLenum _type = 0;
    GLboolean _normalized = GL_FALSE;
    GLsizei _stride = 0;
    const void* _pointer = nullptr;
};

} // namespace tessel
