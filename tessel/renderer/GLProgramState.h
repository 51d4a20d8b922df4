// One program bound to concrete values: a value per user uniform, a pointer setup per vertex attribute
// and the texture unit of each sampler. Render commands apply a state before they draw; the state cache
// gives every program one shared state.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "base/Ref.h"
#include "renderer/UniformValue.h"
#include "renderer/VertexAttribValue.h"

namespace tessel {

class GLProgram;
class Node;
struct Mat4;
struct Vec2;
struct Vec3;
struct Vec4;

class GLProgramState : public Ref {
public:
    /// Samplers set on a state get units from this one up: units 0 to 3 belong to TS_Texture0-3.
    static constexpr int kFirstUserTextureUnit = 4;

    /// A new state of its own for the program (retained by the state), autoreleased; null when the
    /// program is null or allocation fails.
    static GLProgramState* create(GLProgram* program);
    /// The program's shared state (GLProgramStateCache), owned by the cache; null for a null program.
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* program);
    /// The shared state of the program cache's program under `key`; null when the key is unknown.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& key);

    /// Releases the program.
    ~GLProgramState() override;

    /// A new autoreleased state with the same program, values, attribute setups, texture units and
    /// dirty flag, and no node binding.
    GLProgramState* clone() const;

    /// Retains the program and makes a disabled attribute value per active attribute and a zero value
    /// per user uniform. Returns true.
    bool init(GLProgram* program);

    /// Uses the program, sends the built-ins for the model-view, enables and points the attributes,
    /// sends the uniforms. Main thread.
    void apply(const Mat4& modelView);
    /// Uses the program and sends its built-ins only.
    void applyGLProgram(const Mat4& modelView);
    /// Nothing when no attribute is enabled; else, with `enableArrays`, enables exactly the arrays of
    /// the enabled attributes (which unbinds any VAO), then points every enabled attribute.
    void applyAttributes(bool enableArrays = true);
    /// Sends every uniform value. The program must be current.
    void applyUniforms();

    // Setters: each does nothing when the program has no user uniform of that name. Pointer forms keep
    // the caller's array, which is read at every apply.
    void setUniformInt(const std::string& name, int value);
    void setUniformFloat(const std::string& name, float value);
    void setUniformFloatv(const std::string& name, unsigned int count, const float* values);
    void setUniformVec2(const std::string& name, const Vec2& value);
    void setUniformVec2v(const std::string& name, unsigned int count, const Vec2* values);
    void setUniformVec3(const std::string& name, const Vec3& value);
    void setUniformVec3v(const std::string& name, unsigned int count, const Vec3* values);
    void setUniformVec4(const std::string& name, const Vec4& value);
    void setUniformVec4v(const std::string& name, unsigned int count, const Vec4* values);
    void setUniformMat4(const std::string& name, const Mat4& value);
    /// A sampler keeps the unit it was first given; a new sampler takes the next unit from
    /// kFirstUserTextureUnit. Refused with a log line when the units the GL state cache tracks run out.
    void setUniformTexture(const std::string& name, GLuint texture);

    /// The slot of a user uniform, or null when the program has none of that name.
    UniformValue* getUniformValue(const std::string& name);

    /// Points a vertex attribute; nothing when the program has no such attribute.
    void setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized,
                                GLsizei stride, const void* pointer);
    /// Bit i set for each enabled attribute at location i.
    uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }

    GLProgram* getGLProgram() const { return _glprogram; }
    /// The number of user uniforms of the program: a state with any cannot share a 2D draw call, unless
    /// its values are fixed.
    size_t getUniformCount() const { return _uniforms.size(); }
    /// A state made by GLProgramStateCache with the values it was asked for, which nobody changes after:
    /// two commands of it draw alike whether they share a draw call or not, so they may.
    bool hasFixedValues() const { return _fixedValues; }
    size_t getVertexAttribCount() const { return _attributes.size(); }
    /// The unit handed to a sampler, or -1.
    int getTextureUnit(const std::string& samplerName) const;

    /// The node this state draws for (not retained); null in a clone.
    void setNodeBinding(Node* node) { _nodeBinding = node; }
    Node* getNodeBinding() const { return _nodeBinding; }

protected:
    friend class GLProgramStateCache;

    GLProgramState() = default;

    /// Takes the program's current records for every slot and rebuilds the attribute flags; only while
    /// dirty.
    void updateUniformsAndAttributes();

    bool _uniformAttributeValueDirty = true;
    std::unordered_map<std::string, GLint> _uniformsByName;
    std::unordered_map<GLint, UniformValue> _uniforms;
    std::unordered_map<std::string, VertexAttribValue> _attributes;
    std::unordered_map<std::string, int> _boundTextureUnits;
    int _textureUnitIndex = kFirstUserTextureUnit;
    uint32_t _vertexAttribsFlags = 0;
    GLProgram* _glprogram = nullptr;
    Node* _nodeBinding = nullptr;
    bool _fixedValues = false;
    // A fixed-value state the cache hands out, under this key.
    bool _inFixedCache = false;
    std::string _fixedKey;
};

} // namespace tessel
