// The value slot of one user uniform of a program: a value held here or a pointer to the caller's
// floats, sent through the program's per-location cache so that an unchanged value costs no GL call.
#pragma once

#include <GLES2/gl2.h>

namespace tessel {

class GLProgram;
struct Uniform;

class UniformValue {
public:
    /// What the slot holds.
    enum class Kind : int {
        Value = 0,
        Pointer = 1,
    };

    UniformValue() = default;
    /// A slot of kind Value holding zeros for the record (owned by the program, which is not retained).
    UniformValue(const Uniform* uniform, GLProgram* program) : _uniform(uniform), _program(program) {}

    void setInt(int value);
    void setFloat(float value);
    /// Two, three or four floats copied from `values`.
    void setVec2(const float* values);
    void setVec3(const float* values);
    void setVec4(const float* values);
    /// Sixteen floats, column-major.
    void setMat4(const float* values);
    /// The caller's array of `count` elements, read at every apply: it must outlive the slot's use.
    void setFloatv(const float* pointer, unsigned int count);
    /// A texture and the unit it is bound on before drawing.
    void setTexture(GLuint texture, GLuint unit);

    /// Sends the value by the record's GL type: ints, floats, float vectors, mat4 and samplers (1i of
    /// the unit, then the texture bound on that unit); for a pointer, float and float-vector arrays.
    /// Other types (booleans, integer vectors, mat2, mat3) send nothing. The program must be current.
    void apply();

    const Uniform* getUniform() const { return _uniform; }
    /// The program's current record for the same name (after the program was linked again).
    void setUniform(const Uniform* uniform) { _uniform = uniform; }
    Kind getKind() const { return _kind; }
    /// The texture unit of a sampler slot; meaningful after setTexture.
    GLuint getTextureUnit() const { return _value.texture.unit; }
    GLuint getTexture() const { return _value.texture.name; }

private:
    const Uniform* _uniform = nullptr;
    GLProgram* _program = nullptr;
    Kind _kind = Kind::Value;
    union {
        int intValue;
        float floats[16];
        struct {
            GLuint name;
            GLuint unit;
        } texture;
        struct {
            const float* floats;
            unsigned int count;
        } pointer;
    } _value = {};
};

} // namespace tessel
