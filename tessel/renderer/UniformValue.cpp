/*
 * Stores one uniform's value in a union and sends it to the program in the form its GL type calls
 * for. Each setter overwrites the shared storage and records whether it holds a value or a
 * caller's pointer; apply then picks the union member from that kind and the uniform's type.
 * Nothing checks that setter and type agree, so the caller must match them.
 */
#include "renderer/UniformValue.h"

#include <cstring>

#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"

namespace tessel {

void UniformValue::setInt(int value) {
    _value.intValue = value;
    _kind = Kind::Value;
}

void UniformValue::setFloat(float value) {
    // Writes the first float only; the rest of the storage keeps its old bytes, which a GL_FLOAT
    // uniform never reads.
    _value.floats[0] = value;
    _kind = Kind::Value;
}

void UniformValue::setVec2(const float* values) {
    std::memcpy(_value.floats, values, sizeof(float) * 2);
    _kind = Kind::Value;
}

void UniformValue::setVec3(const float* values) {
    std::memcpy(_value.floats, values, sizeof(float) * 3);
    _kind = Kind::Value;
}

void UniformValue::setVec4(const float* values) {
    std::memcpy(_value.floats, values, sizeof(float) * 4);
    _kind = Kind::Value;
}

void UniformValue::setMat4(const float* values) {
    std::memcpy(_value.floats, values, sizeof(float) * 16);
    _kind = Kind::Value;
}

void UniformValue::setFloatv(const float* pointer, unsigned int count) {
    // Only the address is kept, so changes the caller makes to the array show up at the next
    // apply.
    _value.pointer.floats = pointer;
    _value.pointer.count = count;
    _kind = Kind::Pointer;
}

void UniformValue::setTexture(GLuint texture, GLuint unit) {
    _value.texture.name = texture;
    _value.texture.unit = unit;
    _kind = Kind::Value;
}

void UniformValue::apply() {
    // A slot without a record or a program has no location to send to and is skipped.
    if (_uniform == nullptr || _program == nullptr) {
        return;
    }
    const GLint location = _uniform->location;
    if (_kind == Kind::Pointer) {
        const float* floats = _value.pointer.floats;
        const unsigned int count = _value.pointer.count;
        if (floats == nullptr) {
            return;
        }
        // The count is in elements of the uniform's type: 4 elements of GL_FLOAT_VEC3 span 12
        // floats.
        switch (_uniform->type) {
        case GL_FLOAT:
            _program->setUniformLocationWith1fv(location, floats, count);
            break;
        case GL_FLOAT_VEC2:
            _program->setUniformLocationWith2fv(location, floats, count);
            break;
        case GL_FLOAT_VEC3:
            _program->setUniformLocationWith3fv(location, floats, count);
            break;
        case GL_FLOAT_VEC4:
            _program->setUniformLocationWith4fv(location, floats, count);
            break;
        default:
            break;
        }
        return;
    }
    // Read only in the float cases below; for an int or a sampler the same bytes hold another
    // member.
    const float* f = _value.floats;
    switch (_uniform->type) {
    case GL_INT:
        _program->setUniformLocationWith1i(location, _value.intValue);
        break;
    case GL_FLOAT:
        _program->setUniformLocationWith1f(location, f[0]);
        break;
    case GL_FLOAT_VEC2:
        _program->setUniformLocationWith2f(location, f[0], f[1]);
        break;
    case GL_FLOAT_VEC3:
        _program->setUniformLocationWith3f(location, f[0], f[1], f[2]);
        break;
    case GL_FLOAT_VEC4:
        _program->setUniformLocationWith4f(location, f[0], f[1], f[2], f[3]);
        break;
    case GL_FLOAT_MAT4:
        _program->setUniformLocationWithMatrix4fv(location, f, 1);
        break;
    case GL_SAMPLER_2D:
        // A sampler uniform takes the unit number, not the texture name: texture 7 on unit 2 sends
        // 2, then binds 7 there.
        _program->setUniformLocationWith1i(location, GLint(_value.texture.unit));
        GLStateCache::bindTexture2DN(_value.texture.unit, _value.texture.name);
        break;
    case GL_SAMPLER_CUBE:
        _program->setUniformLocationWith1i(location, GLint(_value.texture.unit));
        // A cube map has its own binding point on the unit, so the target is passed explicitly.
        GLStateCache::bindTextureN(_value.texture.unit, _value.texture.name, GL_TEXTURE_CUBE_MAP);
        break;
    default:
        break;
    }
}

} // namespace tessel
