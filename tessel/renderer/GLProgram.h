// One linked GLSL ES 1.00 program. Every shader gets the same prelude (precision, the "TS_" built-in
// uniforms, compile-time defines) in front of its own text; after linking the program knows its
// attributes, its user uniforms and its built-in uniform locations, and sends a uniform only when its
// bytes change.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace tessel {

struct Mat4;

/// An active user uniform: its name is stored without an array suffix ("u_palette", not "u_palette[0]").
struct Uniform {
    GLint location = -1;
    GLint size = 0; // array length
    GLenum type = 0;
    std::string name;
};

/// An active vertex attribute; `index` is its location.
struct VertexAttrib {
    GLuint index = 0;
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

class GLProgram : public Ref {
public:
    /// Attribute locations. The first seven are bound by name before every link; the blend attributes
    /// are found through the attribute table.
    enum {
        VERTEX_ATTRIB_POSITION,
        VERTEX_ATTRIB_COLOR,
        VERTEX_ATTRIB_TEX_COORD,
        VERTEX_ATTRIB_TEX_COORD1,
        VERTEX_ATTRIB_TEX_COORD2,
        VERTEX_ATTRIB_TEX_COORD3,
        VERTEX_ATTRIB_NORMAL,
        VERTEX_ATTRIB_BLEND_WEIGHT,
        VERTEX_ATTRIB_BLEND_INDEX,
        VERTEX_ATTRIB_MAX,
    };

    /// Slots of the built-in uniforms, the order of getBuiltInUniformLocation.
    enum {
        UNIFORM_AMBIENT_COLOR,
        UNIFORM_P_MATRIX,
        UNIFORM_MV_MATRIX,
        UNIFORM_MVP_MATRIX,
        UNIFORM_NORMAL_MATRIX,
        UNIFORM_TIME,
        UNIFORM_SIN_TIME,
        UNIFORM_COS_TIME,
        UNIFORM_RANDOM01,
        UNIFORM_SAMPLER0,
        UNIFORM_SAMPLER1,
        UNIFORM_SAMPLER2,
        UNIFORM_SAMPLER3,
        UNIFORM_MAX,
    };

    static constexpr const char* kAttributeNamePosition = "a_position";
    static constexpr const char* kAttributeNameColor = "a_color";
    static constexpr const char* kAttributeNameTexCoord = "a_texCoord";
    static constexpr const char* kAttributeNameTexCoord1 = "a_texCoord1";
    static constexpr const char* kAttributeNameTexCoord2 = "a_texCoord2";
    static constexpr const char* kAttributeNameTexCoord3 = "a_texCoord3";
    static constexpr const char* kAttributeNameNormal = "a_normal";
    static constexpr const char* kAttributeNameBlendWeight = "a_blendWeight";
    static constexpr const char* kAttributeNameBlendIndex = "a_blendIndex";

    // Keys of the built-in programs in the program cache.
    static constexpr const char* kShaderNamePositionTextureColor = "ShaderPositionTextureColor";
    static constexpr const char* kShaderNamePositionTextureColorNoMVP = "ShaderPositionTextureColor_noMVP";
    static constexpr const char* kShaderNamePositionTextureColorAlphaTest =
        "ShaderPositionTextureColorAlphaTest";
    static constexpr const char* kShaderNamePositionTextureColorAlphaTestNoMV =
        "ShaderPositionTextureColorAlphaTest_NoMV";
    static constexpr const char* kShaderNamePositionColor = "ShaderPositionColor";
    static constexpr const char* kShaderNamePositionColorTexAsPointsize = "ShaderPositionColorTexAsPointsize";
    static constexpr const char* kShaderNamePositionColorNoMVP = "ShaderPositionColor_noMVP";
    static constexpr const char* kShaderNamePositionTexture = "ShaderPositionTexture";
    static constexpr const char* kShaderNamePositionTextureUColor = "ShaderPositionTexture_uColor";
    static constexpr const char* kShaderNamePositionTextureA8Color = "ShaderPositionTextureA8Color";
    static constexpr const char* kShaderNamePositionUColor = "ShaderPosition_uColor";
    static constexpr const char* kShaderNamePositionLengthTextureColor = "ShaderPositionLengthTextureColor";
    static constexpr const char* kShaderNameLabelDFNormal = "ShaderLabelDFNormal";
    static constexpr const char* kShaderNameLabelDFGlow = "ShaderLabelDFGlow";
    static constexpr const char* kShaderNameUIGrayScale = "ShaderUIGrayScale";
    static constexpr const char* kShaderNameLabelNormal = "ShaderLabelNormal";
    static constexpr const char* kShaderNameLabelOutline = "ShaderLabelOutline";
    // The label programs of quads already moved into the world (by the renderer's batching).
    static constexpr const char* kShaderNameLabelNormalNoMVP = "ShaderLabelNormal_noMVP";
    static constexpr const char* kShaderNameLabelDFNormalNoMVP = "ShaderLabelDFNormal_noMVP";
    static constexpr const char* kShaderNameLabelDFGlowNoMVP = "ShaderLabelDFGlow_noMVP";
    static constexpr const char* kShaderName3DPosition = "Shader3DPosition";
    static constexpr const char* kShaderName3DPositionTexture = "Shader3DPositionTexture";
    static constexpr const char* kShaderName3DSkinPositionTexture = "Shader3DSkinPositionTexture";
    static constexpr const char* kShaderName3DPositionNormal = "Shader3DPositionNormal";
    static constexpr const char* kShaderName3DPositionNormalTexture = "Shader3DPositionNormalTexture";
    static constexpr const char* kShaderName3DSkinPositionNormalTexture = "Shader3DSkinPositionNormalTexture";
    static constexpr const char* kShaderName3DParticleColor = "Shader3DParticleColor";
    static constexpr const char* kShaderName3DParticleTexture = "Shader3DParticleTexture";
    static constexpr const char* kShaderName3DSkybox = "Shader3DSkybox";
    static constexpr const char* kShaderName3DTerrain = "Shader3DTerrain";
    static constexpr const char* kShaderNameCameraClear = "ShaderCameraClear";

    /// The names of the built-in uniforms by slot.
    static const char* const kBuiltInUniformNames[UNIFORM_MAX];
    /// Uniforms whose names start with this are the engine's and never enter the user-uniform table.
    static constexpr const char* kBuiltInPrefix = "TS_";
    /// The alpha-test threshold of the alpha-test built-in programs; set it with setUniformLocationWith1f.
    static constexpr const char* kUniformNameAlphaTestValue = "TS_alpha_value";

    /// The declarations every shader gets after its precision line, ending in "//TS INCLUDES END\n\n".
    static const char* const kBuiltInUniformHeader;
    static const char* const kVertexPrecisionHeader;
    static const char* const kFragmentPrecisionHeader;

    /// Six flags: which built-ins setUniformsForBuiltins must send.
    struct BuiltInFlags {
        bool usesTime : 1;
        bool usesNormal : 1;
        bool usesMVP : 1;
        bool usesMV : 1;
        bool usesP : 1;
        bool usesRandom : 1;
    };

    /// Reads both files through FileUtils, compiles them with the compile-time defines (see
    /// initWithByteArrays), links and looks up the built-ins. Autoreleased; null, with a log line, when a
    /// file is missing or unreadable, a shader does not compile or the program does not link.
    static GLProgram* createWithFilenames(const std::string& vertexFile, const std::string& fragmentFile,
                                          const std::string& compileTimeDefines = "");

    /// An empty program with one reference, for initWithByteArrays (the program cache makes its built-in
    /// programs so, and rebuilds them in place after a context loss).
    GLProgram();
    ~GLProgram() override;

    /// Reads both files with FileUtils (names are resolved through the search paths) and runs
    /// initWithByteArrays. False, with a log line naming the file, when a file is missing, unreadable or
    /// empty: a missing shader is not compiled as an empty one.
    bool initWithFilenames(const std::string& vertexFile, const std::string& fragmentFile,
                           const std::string& compileTimeDefines = "");

    /// Creates the GL program and compiles each given source (null skips it) behind the prelude; the
    /// #extension lines that open a source go in front of the prelude, where GLSL wants them. The
    /// defines string becomes one "#define " line per ";"-separated entry. False, with the shader's info
    /// log in a log line, when a shader does not compile; a shader that compiled stays unattached and is
    /// deleted with the program. Empties the uniform value cache.
    bool initWithByteArrays(const char* vertexSource, const char* fragmentSource,
                            const std::string& compileTimeDefines = "");

    /// Binds the seven predefined attribute names to locations 0 to 6, links, reads the active attributes
    /// and user uniforms and deletes the shaders. False, with the program's info log in a log line, when
    /// the link fails (the tables stay empty); false with no GL call when nothing was initialised.
    bool link();

    /// Looks up the 13 built-in uniform locations, sets the flags, makes the program current and points
    /// TS_Texture0-3 at units 0-3. On a program that did not link every location is -1 and no GL call
    /// is made.
    void updateUniforms();

    /// Makes the program current through the GL state cache.
    void use();

    /// Sends the built-ins the program uses: the projection, the model-view and their product, the normal
    /// matrix (inverse transpose of the model-view without translation), the time vectors for
    /// `timeSeconds` and four random numbers. Unchanged values make no GL call. The program must be
    /// current.
    void setUniformsForBuiltins(const Mat4& projection, const Mat4& modelView, float timeSeconds);

    /// The same with the director's frame: the top of its projection stack and the time of its total
    /// frame count times its animation interval. The program must be current. Main thread.
    void setUniformsForBuiltins(const Mat4& modelView);

    /// setUniformsForBuiltins with the top of the director's model-view stack.
    void setUniformsForBuiltins();

    /// The user uniform or null. The pointer is valid until the next link.
    const Uniform* getUniform(const std::string& name) const;
    /// The attribute or null. The pointer is valid until the next link.
    const VertexAttrib* getVertexAttrib(const std::string& name) const;
    const std::unordered_map<std::string, Uniform>& getUserUniforms() const { return _userUniforms; }
    const std::unordered_map<std::string, VertexAttrib>& getVertexAttribs() const { return _vertexAttribs; }

    /// glGetUniformLocation on this program (not cached).
    GLint getUniformLocation(const char* name) const;
    /// glBindAttribLocation on this program; takes effect at the next link.
    void bindAttribLocation(const char* name, GLuint index);

    /// The location of a built-in uniform slot (UNIFORM_*): -1 when unused, 0 before updateUniforms.
    GLint getBuiltInUniformLocation(int slot) const;
    BuiltInFlags getBuiltInFlags() const { return _flags; }

    /// Records the value as the last one sent to the location: true when its bytes differ from the
    /// recorded ones (the caller then calls GL), false when they are equal or the location is negative.
    /// Byte comparison: -0.0f differs from 0.0f.
    bool updateUniformLocation(GLint location, const void* data, size_t byteLength);

    // Uniform setters: each sends only when updateUniformLocation says the bytes changed. Matrices are
    // column-major (transpose false). The program must be current.
    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith1fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWith2fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrices, unsigned int count);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrices, unsigned int count);

    /// Forgets the GL names after the context was lost (nothing is deleted: the objects went with the
    /// context); the built-in locations read 0 and the value cache is emptied. Then initWithByteArrays,
    /// link and updateUniforms rebuild this same object.
    void reset();

    GLuint getProgram() const { return _program; }
    GLuint getVertexShader() const { return _vertexShader; }
    GLuint getFragmentShader() const { return _fragmentShader; }

    /// A name for log lines (the cache key or the file names); empty by default.
    void setDebugName(const std::string& name) { _debugName = name; }
    const std::string& getDebugName() const { return _debugName; }

    /// Whether every colour the fragment shader writes is its vertex colour times something, so that a
    /// vertex colour of (0, 0, 0, 0) writes (0, 0, 0, 0), which source-over blending leaves unseen. The
    /// built-in programs that draw so say it; false by default.
    bool isOutputScaledByVertexColor() const { return _outputScaledByVertexColor; }
    void setOutputScaledByVertexColor(bool scaled) { _outputScaledByVertexColor = scaled; }

    /// "<GLProgram = 0000ADDRESS | Program = p, VertexShader = v, FragmentShader = f>".
    virtual std::string getDescription() const;

private:
    bool compileShader(GLuint* outShader, GLenum type, const char* source, const std::string& definesText);
    void bindPredefinedVertexAttribs();
    void parseVertexAttribs();
    void parseUniforms();
    void deleteShaders();
    const char* nameForLog() const;

    GLuint _program = 0;
    GLuint _vertexShader = 0;
    GLuint _fragmentShader = 0;
    GLint _builtInUniforms[UNIFORM_MAX] = {};
    BuiltInFlags _flags = {};
    bool _isLinked = false;
    std::unordered_map<std::string, Uniform> _userUniforms;
    std::unordered_map<std::string, VertexAttrib> _vertexAttribs;
    // Last bytes sent to each location; a buffer only grows, so a shorter value compares with its start.
    std::unordered_map<GLint, std::vector<uint8_t>> _uniformValues;
    std::string _debugName;
    bool _outputScaledByVertexColor = false;
};

} // namespace tessel
