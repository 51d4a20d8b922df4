// The binding of a 3D mesh part's vertex layout to a program state: the attribute pointers the mesh's
// vertex buffer gives the program, recorded in a vertex array object where the device has them.
// Bindings are shared through a process-wide cache keyed by mesh part and program state.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "renderer/VertexAttribValue.h"

namespace tessel {

class GLProgramState;
class MeshBuffers;

class VertexAttribBinding : public Ref {
public:
    /// The live binding of this mesh part and program state (compared by address), returned as it is
    /// (not retained again); otherwise a new autoreleased binding, added to the cache. Null when either
    /// argument is null or the device reports no vertex attributes (the binding is then not cached).
    /// Main thread.
    static VertexAttribBinding* create(MeshBuffers* meshIndexData, GLProgramState* programState);

    /// Leaves the cache, releases the mesh part and the program state, deletes the VAO.
    ~VertexAttribBinding() override;

    /// With a VAO, binds it and nothing else; otherwise enables exactly the attribute arrays of the
    /// flags, binds the mesh's vertex and index buffers and points every attribute. Main thread.
    void bind();
    /// Unbinds any VAO, or the array and element buffers.
    void unbind();

    /// Bit i set when attribute location i has been given a pointer.
    uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }

    /// Points the program's attribute of that name; an unknown name is ignored.
    void setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized,
                                GLsizei stride, const void* pointer);

    /// The attribute value of the program's attribute, or null.
    const VertexAttribValue* getVertexAttribValue(const std::string& name) const;

    GLuint getVAO() const { return _vao; }
    MeshBuffers* getMeshIndexData() const { return _meshIndexData; }
    GLProgramState* getGLProgramState() const { return _programState; }

    /// The live bindings in creation order (for tests and statistics).
    static const std::vector<VertexAttribBinding*>& getBindingCache();

    /// The attribute name of mesh semantic 0 to 8 ("a_position" ... "a_blendIndex"), or null.
    static const char* attributeNameForSemantic(int semantic);

protected:
    VertexAttribBinding() = default;
    bool init(MeshBuffers* meshIndexData, GLProgramState* programState);
    void parseAttributes();

    GLuint _vao = 0;
    MeshBuffers* _meshIndexData = nullptr;
    GLProgramState* _programState = nullptr;
    std::unordered_map<std::string, VertexAttribValue> _attributes;
    uint32_t _vertexAttribsFlags = 0;
};

} // namespace tessel
