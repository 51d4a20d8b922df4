/*
 * Holds one program's uniform values, attribute setups and sampler units, and sends them to GL on
 * request. init makes a slot for each user uniform and each attribute; the setters find a slot by
 * name and hand it the value, and the apply methods later walk the slots. apply makes the program
 * current before it goes through attributes and uniforms. Each apply step first calls
 * updateUniformsAndAttributes, which does its work only while the dirty flag is set.
 */
#include "renderer/GLProgramState.h"

#include <new>

#include "base/Log.h"
#include "base/Macros.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"

namespace tessel {

// The vector setters hand GL the components as packed float arrays.
static_assert(sizeof(Vec2) == 2 * sizeof(float) && sizeof(Vec3) == 3 * sizeof(float) &&
                  sizeof(Vec4) == 4 * sizeof(float),
              "vectors must be packed floats");

GLProgramState* GLProgramState::create(GLProgram* program) {
    if (program == nullptr) {
        return nullptr;
    }
    auto* state = new (std::nothrow) GLProgramState();
    if (state == nullptr) {
        return nullptr;
    }
    state->init(program);
    state->autorelease();
    return state;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* program) {
    return GLProgramStateCache::getInstance()->getGLProgramState(program);
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& key) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(key);
    return program == nullptr ? nullptr : getOrCreateWithGLProgram(program);
}

GLProgramState::~GLProgramState() {
    // The cache does not retain fixed-value states, so the entry must go before the object does,
    // or a later request would be given a dangling pointer. getInstanceIfExists keeps a late
    // destruction from making a new cache.
    if (_inFixedCache) {
        if (GLProgramStateCache* cache = GLProgramStateCache::getInstanceIfExists()) {
            cache->forgetFixedState(this);
        }
    }
    TS_SAFE_RELEASE(_glprogram);
}

GLProgramState* GLProgramState::clone() const {
    auto* copy = new (std::nothrow) GLProgramState();
    if (copy == nullptr) {
        return nullptr;
    }
    copy->_glprogram = _glprogram;
    TS_SAFE_RETAIN(copy->_glprogram);
    copy->_uniformAttributeValueDirty = _uniformAttributeValueDirty;
    copy->_uniformsByName = _uniformsByName;
    copy->_uniforms = _uniforms;
    copy->_attributes = _attributes;
    // The unit counter is copied with the map, so a new sampler on the clone takes a unit that
    // none of its copied samplers holds.
    copy->_boundTextureUnits = _boundTextureUnits;
    copy->_textureUnitIndex = _textureUnitIndex;
    copy->_vertexAttribsFlags = _vertexAttribsFlags;
    // The fixed-value fields keep their defaults as well: the clone of a cached fixed-value state
    // counts as changeable, and its destruction leaves the cache's entry alone.
    copy->_nodeBinding = nullptr;
    copy->autorelease();
    return copy;
}

bool GLProgramState::init(GLProgram* program) {
    TS_ASSERT(_glprogram == nullptr, "GLProgramState::init called twice");
    _glprogram = program;
    _glprogram->retain();
    for (const auto& [name, attribute] : program->getVertexAttribs()) {
        _attributes.emplace(name, VertexAttribValue(&attribute));
    }
    for (const auto& [name, uniform] : program->getUserUniforms()) {
        // A value is reached in two steps, name to location and location to value, so
        // applyUniforms can walk the values without looking up names.
        _uniformsByName[name] = uniform.location;
        _uniforms[uniform.location] = UniformValue(&uniform, program);
    }
    _uniformAttributeValueDirty = true;
    return true;
}

void GLProgramState::updateUniformsAndAttributes() {
    if (!_uniformAttributeValueDirty) {
        return;
    }
    for (const auto& [name, location] : _uniformsByName) {
        auto it = _uniforms.find(location);
        if (it != _uniforms.end()) {
            it->second.setUniform(_glprogram->getUniform(name));
        }
    }
    // The mask is rebuilt from zero: enabled attributes at locations 0 and 2 give 1 | 4 = 5.
    // Locations from 32 up add no bit, because shifting a 32-bit value that far is undefined.
    _vertexAttribsFlags = 0;
    for (auto& [name, value] : _attributes) {
        const VertexAttrib* attribute = _glprogram->getVertexAttrib(name);
        value.setVertexAttrib(attribute);
        if (value.isEnabled() && attribute != nullptr && attribute->index < 32) {
            _vertexAttribsFlags |= 1u << attribute->index;
        }
    }
    _uniformAttributeValueDirty = false;
}

void GLProgramState::apply(const Mat4& modelView) {
    // Comes first because glUniform calls write to whichever program is current.
    applyGLProgram(modelView);
    applyAttributes(true);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView) {
    updateUniformsAndAttributes();
    _glprogram->use();
    _glprogram->setUniformsForBuiltins(modelView);
}

void GLProgramState::applyAttributes(bool enableArrays) {
    updateUniformsAndAttributes();
    // With no attribute enabled, the arrays and the bound VAO stay as the caller left them;
    // enableVertexAttribs(0) would unbind the VAO and disable the arrays.
    if (_vertexAttribsFlags == 0) {
        return;
    }
    if (enableArrays) {
        GLStateCache::enableVertexAttribs(_vertexAttribsFlags);
    }
    for (const auto& [name, value] : _attributes) {
        value.apply();
    }
}

void GLProgramState::applyUniforms() {
    updateUniformsAndAttributes();
    for (auto& [location, value] : _uniforms) {
        value.apply();
    }
}

// The uniform setters all go through this lookup. The result points into the state's own map, so
// it must not be used after the state is gone.
UniformValue* GLProgramState::getUniformValue(const std::string& name) {
    auto byName = _uniformsByName.find(name);
    if (byName == _uniformsByName.end()) {
        return nullptr;
    }
    auto it = _uniforms.find(byName->second);
    return it == _uniforms.end() ? nullptr : &it->second;
}

void GLProgramState::setUniformInt(const std::string& name, int value) {
    if (UniformValue* slot = getUniformValue(name)) {
        slot->setInt(value);
    }
}

void GLProgramState::setUniformFloat(const std::string& name, float value) {
    if (UniformValue* slot = getUniformValue(name)) {
        slot->setFloat(value);
    }
}

void GLProgramState::setUniformFloatv(const std::string& name, unsigned int count, const float* values) {
    if (UniformValue* slot = getUniformValue(name)) {
        slot->setFloatv(values, count);
    }
}

void GLProgramState::setUniformVec2(const std::string& name, const Vec2& value) {
    if (UniformValue* slot = getUniformValue(name)) {
        slot->setVec2(&value.x);
    }
}

void GLProgramState::setUniformVec2v(const std::string& name, unsigned int count, const Vec2* values) {
    if (UniformValue* slot = getUniformValue(name)) {
        // Null is tested first because forming &values->x from a null pointer is undefined. The
        // count goes on unmultiplied: three Vec2 are passed as 3, not as 6 floats.
        slot->setFloatv(values == nullptr ? nullptr : &values->x, count);
    }
}

void GLProgramState::setUniformVec3(const std::string& name, const Vec3& value) {
    if (UniformValue* slot = getUniformValue(name)) {
        slot->setVec3(&value.x);
    }
}

void GLProgramState::setUniformVec3v(const std::string& name, unsigned int count, const Vec3* values) {
    if (UniformValue* slot = getUniformValue(name)) {
        slot->setFloatv(values == nullptr ? nullptr : &values->x, count);
    }
}

void GLProgramState::setUniformVec4(const std::string& name, const Vec4& value) {
    if (UniformValue* slot = getUniformValue(name)) {
        slot->setVec4(&value.x);
    }
}

void GLProgramState::setUniformVec4v(const std::string& name, unsigned int count, const Vec4* values) {
    if (UniformValue* slot = getUniformValue(name)) {
        slot->setFloatv(values == nullptr ? nullptr : &values->x, count);
    }
}

void GLProgramState::setUniformMat4(const std::string& name, const Mat4& value) {
    if (UniformValue* slot = getUniformValue(name)) {
        slot->setMat4(value.m);
    }
}

void GLProgramState::setUniformTexture(const std::string& name, GLuint texture) {
    // Looked up before any unit is chosen, so a name the program lacks uses up no unit.
    UniformValue* slot = getUniformValue(name);
    if (slot == nullptr) {
        return;
    }
    // A sampler set before only changes its texture, so setting it every frame does not use up
    // units.
    auto bound = _boundTextureUnits.find(name);
    if (bound != _boundTextureUnits.end()) {
        slot->setTexture(texture, GLuint(bound->second));
        return;
    }
    // The state cache records units 0 to kMaxTextureUnits - 1 only; a unit past them would be written
    // outside its table.
    TS_FAIL_IF(_textureUnitIndex >= GLStateCache::kMaxTextureUnits, ,
               "program state: no texture unit left for sampler '%s' (units %d to %d are taken)",
               name.c_str(), kFirstUserTextureUnit, GLStateCache::kMaxTextureUnits - 1);
    // The first new sampler gets unit 4 and the twelfth unit 15; the counter then stands at 16 and
    // a thirteenth is refused above.
    slot->setTexture(texture, GLuint(_textureUnitIndex));
    _boundTextureUnits[name] = _textureUnitIndex;
    ++_textureUnitIndex;
}

int GLProgramState::getTextureUnit(const std::string& samplerName) const {
    auto it = _boundTextureUnits.find(samplerName);
    return it == _boundTextureUnits.end() ? -1 : it->second;
}

void GLProgramState::setVertexAttribPointer(const std::string& name, GLint size, GLenum type,
                                            GLboolean normalized, GLsizei stride, const void* pointer) {
    auto it = _attributes.find(name);
    if (it == _attributes.end()) {
        return;
    }
    it->second.setPointer(size, type, normalized, stride, pointer);
    const VertexAttrib* attribute = it->second.getVertexAttrib();
    // The bit is set at once because the mask is rebuilt only while dirty; a pointer first set
    // after an apply would otherwise not get its array enabled.
    if (attribute != nullptr && attribute->index < 32) {
        _vertexAttribsFlags |= 1u << attribute->index;
    }
}

} // namespace tessel
