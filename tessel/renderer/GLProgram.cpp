/*
 * Builds a GL program from vertex and fragment sources and sends its uniforms, skipping values
 * already sent. The order is init, link, updateUniforms: init compiles the sources behind a shared
 * prelude, link fixes the attribute locations and records the active attributes and user uniforms,
 * and updateUniforms looks up the built-in uniforms and sets the flags that tell
 * setUniformsForBuiltins what to compute. The setters go through updateUniformLocation, whose byte
 * cache is keyed by location and mirrors the values in the GL program, so this program must be in
 * use when they are called.
 */
#include "renderer/GLProgram.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Data.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "math/Mat4.h"
#include "platform/FileUtils.h"
#include "platform/GLCheck.h"
#include "renderer/GLStateCache.h"

namespace tessel {

// Indexed by the UNIFORM_ slots: updateUniforms stores the location of entry i in
// _builtInUniforms[i], so the order here must follow the enumerators. The spelling must match the
// declarations in kBuiltInUniformHeader, or the lookup gives -1 and the value is not sent.
const char* const GLProgram::kBuiltInUniformNames[UNIFORM_MAX] = {
    "TS_AmbientColor", "TS_PMatrix",  "TS_MVMatrix", "TS_MVPMatrix", "TS_NormalMatrix",
    "TS_Time",         "TS_SinTime",  "TS_CosTime",  "TS_Random01",  "TS_Texture0",
    "TS_Texture1",     "TS_Texture2", "TS_Texture3",
};

// Goes in front of vertex and fragment sources alike, so a shader uses these names without
// declaring them. A declaration alone does not make a uniform active: one that the shaders do not
// use gets location -1 and is passed over when values are sent.
const char* const GLProgram::kBuiltInUniformHeader = "uniform mat4 TS_PMatrix;\n"
                                                     "uniform mat4 TS_MVMatrix;\n"
                                                     "uniform mat4 TS_MVPMatrix;\n"
                                                     "uniform mat3 TS_NormalMatrix;\n"
                                                     "uniform vec4 TS_Time;\n"
                                                     "uniform vec4 TS_SinTime;\n"
                                                     "uniform vec4 TS_CosTime;\n"
                                                     "uniform vec4 TS_Random01;\n"
                                                     "uniform sampler2D TS_Texture0;\n"
                                                     "uniform sampler2D TS_Texture1;\n"
                                                     "uniform sampler2D TS_Texture2;\n"
                                                     "uniform sampler2D TS_Texture3;\n"
                                                     "//TS INCLUDES END\n\n";

const char* const GLProgram::kVertexPrecisionHeader = "precision highp float;\n precision highp int;\n";
// GLSL ES gives fragment shaders no default float precision, so the float vectors and matrices of
// the uniform header would not compile there without this text before them.
const char* const GLProgram::kFragmentPrecisionHeader = "precision mediump float;\n precision mediump int;\n";

namespace {

// The names bound to locations 0 to 6 before every link.
struct PredefinedAttribute {
    const char* name;
    GLuint location;
};
constexpr PredefinedAttribute kPredefinedAttributes[] = {
    {GLProgram::kAttributeNamePosition, GLProgram::VERTEX_ATTRIB_POSITION},
    {GLProgram::kAttributeNameColor, GLProgram::VERTEX_ATTRIB_COLOR},
    {GLProgram::kAttributeNameTexCoord, GLProgram::VERTEX_ATTRIB_TEX_COORD},
    {GLProgram::kAttributeNameTexCoord1, GLProgram::VERTEX_ATTRIB_TEX_COORD1},
    {GLProgram::kAttributeNameTexCoord2, GLProgram::VERTEX_ATTRIB_TEX_COORD2},
    {GLProgram::kAttributeNameTexCoord3, GLProgram::VERTEX_ATTRIB_TEX_COORD3},
    {GLProgram::kAttributeNameNormal, GLProgram::VERTEX_ATTRIB_NORMAL},
};

// "A;B" becomes "#define A\n#define B\n"; a trailing ";" leaves an empty "#define" line, which GLSL accepts.
std::string definesText(const std::string& defines) {
    // No defines must give no text at all, not a lone "#define". Otherwise each piece is copied as
    // it stands, so a value follows its name after a space: "LIGHTS 2;FOG" becomes "#define LIGHTS
    // 2\n#define FOG\n".
    if (defines.empty()) {
        return {};
    }
    std::string text = "#define ";
    for (char c : defines) {
        if (c == ';') {
            text += "\n#define ";
        } else {
            text += c;
        }
    }
    text += '\n';
    return text;
}

// An info log without its trailing line feeds, so it fits in one log line.
std::string trimmedLog(std::string text) {
    // The terminating NUL is stripped too: GL counts it in the info log length, so the callers'
    // strings end with it.
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\0')) {
        text.pop_back();
    }
    return text.empty() ? std::string("(no info log)") : text;
}

std::string shaderInfoLog(GLuint shader) {
    GLint length = 0;
    TS_GL_CHECK(glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length));
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) {
        TS_GL_CHECK(glGetShaderInfoLog(shader, length, nullptr, text.data()));
    }
    return trimmedLog(std::move(text));
}

std::string programInfoLog(GLuint program) {
    GLint length = 0;
    TS_GL_CHECK(glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length));
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) {
        TS_GL_CHECK(glGetProgramInfoLog(program, length, nullptr, text.data()));
    }
    return trimmedLog(std::move(text));
}

// A missing shader file is a failure: compiled as an empty text it would only fail later, at the link,
// with a log that does not name the file.
bool readShaderFile(const std::string& filename, std::string* outText) {
    FileUtils* files = FileUtils::getInstance();
    TS_FAIL_IF(files == nullptr, false, "shader: no file utilities to read '%s'", filename.c_str());
    std::string path = files->fullPathForFilename(filename);
    TS_FAIL_IF(path.empty() || !files->isFileExist(path), false, "shader: file '%s' not found",
               filename.c_str());
    Data data = files->getDataFromFile(path);
    TS_FAIL_IF(data.isNull(), false, "shader: file '%s' (%s) cannot be read or is empty", filename.c_str(),
               path.c_str());
    const char* bytes = reinterpret_cast<const char*>(data.getBytes());
    // The file bytes carry no promise of a terminator, so the search for one is bounded by the
    // data size. Text after an embedded NUL is dropped, which suits the callers, who pass the
    // result on as a C string.
    outText->assign(bytes, strnlen(bytes, static_cast<size_t>(data.getSize())));
    return true;
}

// The length of the #extension lines (and blank lines between them) that open a shader text. GLSL takes
// #extension only before the first token, so these go in front of the prelude.
size_t leadingExtensionsLength(const char* source) {
    // end moves only past a whole #extension line, while i also runs over blanks, so blanks after
    // the last such line stay with the body. For "#extension E : enable\nvoid main..." the result
    // is 22. The first other text ends the scan, even a comment, so an #extension line below a
    // comment is not moved. The comparison stops at the NUL, which ends the loop on an empty text.
    size_t end = 0;
    size_t i = 0;
    for (;;) {
        while (source[i] == ' ' || source[i] == '\t' || source[i] == '\n' || source[i] == '\r') {
            ++i;
        }
        if (std::strncmp(source + i, "#extension", 10) != 0) {
            return end;
        }
        while (source[i] != '\0' && source[i] != '\n') {
            ++i;
        }
        if (source[i] == '\n') {
            ++i;
        }
        end = i;
    }
}

} // namespace

// Runs the whole sequence: init, link, then updateUniforms, which needs a linked program because
// locations exist only after the link. On failure the reference from new is released, which also
// frees whatever GL objects were made so far; on success it passes to the autorelease pool, so a
// caller who keeps the program must retain it.
GLProgram* GLProgram::createWithFilenames(const std::string& vertexFile, const std::string& fragmentFile,
                                          const std::string& compileTimeDefines) {
    auto* program = new GLProgram();
    if (!program->initWithFilenames(vertexFile, fragmentFile, compileTimeDefines) || !program->link()) {
        program->release();
        return nullptr;
    }
    program->updateUniforms();
    program->autorelease();
    return program;
}

GLProgram::GLProgram() = default;

// Needs the GL context for names that are still set. After reset they are 0 and no GL call is
// made. The program is deleted through the same GLStateCache that use() binds it with.
GLProgram::~GLProgram() {
    deleteShaders();
    if (_program != 0) {
        GLStateCache::deleteProgram(_program);
    }
}

bool GLProgram::initWithFilenames(const std::string& vertexFile, const std::string& fragmentFile,
                                  const std::string& compileTimeDefines) {
    // Set before compiling, so that compile and link logs can name the files. A name that is
    // already there is kept, also when the object is built again after reset.
    if (_debugName.empty()) {
        _debugName = vertexFile + ", " + fragmentFile;
    }
    std::string vertexSource;
    std::string fragmentSource;
    if (!readShaderFile(vertexFile, &vertexSource) || !readShaderFile(fragmentFile, &fragmentSource)) {
        return false;
    }
    return initWithByteArrays(vertexSource.c_str(), fragmentSource.c_str(), compileTimeDefines);
}

// Creates the GL program, compiles the given sources and attaches them, but does not link. A null
// source leaves out its stage. When a compile fails, the program and shader names stay stored and
// the destructor deletes them.
bool GLProgram::initWithByteArrays(const char* vertexSource, const char* fragmentSource,
                                   const std::string& compileTimeDefines) {
    TS_ASSERT(_program == 0, "initWithByteArrays on program %u of '%s': call reset() first", _program,
              nameForLog());
    _program = glCreateProgram();
    TS_FAIL_IF(_program == 0, false, "shader: glCreateProgram failed for '%s' (GL error 0x%04X)",
               nameForLog(), glGetError());
    _isLinked = false;
    std::string defines = definesText(compileTimeDefines);

    // Cleared first, so that a stage left out below reads as 0 and is neither attached nor
    // deleted.
    _vertexShader = 0;
    _fragmentShader = 0;
    if (vertexSource != nullptr && !compileShader(&_vertexShader, GL_VERTEX_SHADER, vertexSource, defines)) {
        return false;
    }
    if (fragmentSource != nullptr &&
        !compileShader(&_fragmentShader, GL_FRAGMENT_SHADER, fragmentSource, defines)) {
        return false;
    }
    if (_vertexShader != 0) {
        TS_GL_CHECK(glAttachShader(_program, _vertexShader));
    }
    if (_fragmentShader != 0) {
        TS_GL_CHECK(glAttachShader(_program, _fragmentShader));
    }
    // A new GL program starts with its uniforms at zero and may place them at other locations.
    // Values remembered from the former program would make updateUniformLocation hold back uploads
    // that are needed.
    _uniformValues.clear();
    return true;
}

// Stores the new shader name in outShader before compiling, so the caller's member owns it even
// when this returns false.
bool GLProgram::compileShader(GLuint* outShader, GLenum type, const char* source,
                              const std::string& definesText) {
    if (source == nullptr) {
        return false;
    }
    *outShader = glCreateShader(type);
    const char* kind = type == GL_VERTEX_SHADER ? "vertex" : "fragment";
    TS_FAIL_IF(*outShader == 0, false, "shader: glCreateShader failed for the %s shader of '%s'", kind,
               nameForLog());
    const size_t extensionsLength = leadingExtensionsLength(source);
    const std::string extensions(source, extensionsLength);
    // The order matters: extensions before the first token, precision before the float
    // declarations, and the defines right before the body that tests them. A define therefore
    // cannot alter the prelude. Passing null for the lengths below makes GL read each string up to
    // its NUL, which is why the extension lines are copied into a string of their own.
    const GLchar* strings[] = {
        extensions.c_str(),
        type == GL_VERTEX_SHADER ? kVertexPrecisionHeader : kFragmentPrecisionHeader,
        kBuiltInUniformHeader,
        definesText.c_str(),
        source + extensionsLength,
    };
    TS_GL_CHECK(glShaderSource(*outShader, 5, strings, nullptr));
    TS_GL_CHECK(glCompileShader(*outShader));

    GLint status = 0;
    TS_GL_CHECK(glGetShaderiv(*outShader, GL_COMPILE_STATUS, &status));
    // The shader stays stored; the destructor or the next link deletes it.
    TS_FAIL_IF(status == 0, false, "shader: compile of the %s shader of '%s' failed: %s", kind, nameForLog(),
               shaderInfoLog(*outShader).c_str());
    return true;
}

// Gives the common attributes the same index in every program, so vertex data can be set up by
// fixed index without asking the program. GL ignores names that the shader does not use.
void GLProgram::bindPredefinedVertexAttribs() {
    for (const PredefinedAttribute& attribute : kPredefinedAttributes) {
        TS_GL_CHECK(glBindAttribLocation(_program, attribute.location, attribute.name));
    }
}

// Can be called only after init made a program; with none it returns false. On success it fills
// the attribute and user uniform records, but the built-in locations and flags stay as they were
// until updateUniforms runs.
bool GLProgram::link() {
    if (_program == 0) {
        return false;
    }
    // Must come before the link, since GL applies attribute bindings only then. It also overrides
    // an earlier bindAttribLocation call for one of the predefined names.
    bindPredefinedVertexAttribs();
    TS_GL_CHECK(glLinkProgram(_program));
    GLint status = 0;
    TS_GL_CHECK(glGetProgramiv(_program, GL_LINK_STATUS, &status));
    _isLinked = status != 0;
    if (_isLinked) {
        parseVertexAttribs();
        parseUniforms();
    } else {
        log("shader: link of '%s' failed: %s", nameForLog(), programInfoLog(_program).c_str());
    }
    // Done whether or not the link succeeded. GL keeps a deleted shader alive while it is
    // attached, so the program loses nothing and the shaders go away with it.
    deleteShaders();
    return _isLinked;
}

void GLProgram::parseVertexAttribs() {
    GLint count = 0;
    TS_GL_CHECK(glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTES, &count));
    if (count < 1) {
        return;
    }
    GLint maxLength = 0;
    TS_GL_CHECK(glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &maxLength));
    // GL's maximum counts the terminator, and one spare element is added, so the write at
    // name[length] stays in range: a maximum of 12 gives 13 elements and a length of at most 11.
    std::vector<GLchar> name(static_cast<size_t>(maxLength > 0 ? maxLength : 1) + 1, '\0');
    for (GLint i = 0; i < count; ++i) {
        VertexAttrib attribute;
        GLsizei length = 0;
        TS_GL_CHECK(glGetActiveAttrib(_program, GLuint(i), GLsizei(name.size()), &length, &attribute.size,
                                      &attribute.type, name.data()));
        name[static_cast<size_t>(length)] = '\0';
        attribute.name = name.data();
        // The location is what vertex array calls take; it is unrelated to i, which only counts
        // the active attributes.
        attribute.index = GLuint(glGetAttribLocation(_program, name.data()));
        // Assigned in place: program states keep pointers to these records across a rebuild.
        _vertexAttribs[attribute.name] = attribute;
    }
}

void GLProgram::parseUniforms() {
    GLint count = 0;
    TS_GL_CHECK(glGetProgramiv(_program, GL_ACTIVE_UNIFORMS, &count));
    if (count < 1) {
        return;
    }
    GLint maxLength = 0;
    TS_GL_CHECK(glGetProgramiv(_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength));
    std::vector<GLchar> name(static_cast<size_t>(maxLength > 0 ? maxLength : 1) + 1, '\0');
    for (GLint i = 0; i < count; ++i) {
        Uniform uniform;
        GLsizei length = 0;
        TS_GL_CHECK(glGetActiveUniform(_program, GLuint(i), GLsizei(name.size()), &length, &uniform.size,
                                       &uniform.type, name.data()));
        name[static_cast<size_t>(length)] = '\0';
        std::string fullName = name.data();
        // Built-in uniforms get no record here, so getUniform does not find them; updateUniforms
        // looks them up by slot instead.
        if (fullName.compare(0, 3, kBuiltInPrefix) == 0) {
            continue;
        }
        // An array is reported as "u_palette[0]"; it is stored and looked up by its bare name.
        size_t bracket = fullName.rfind('[');
        uniform.name = bracket == std::string::npos ? fullName : fullName.substr(0, bracket);
        uniform.location = glGetUniformLocation(_program, uniform.name.c_str());
        // Assigned by name, so a uniform that is already recorded keeps its record and gets the
        // new location and type.
        _userUniforms[uniform.name] = uniform;
    }
}

void GLProgram::deleteShaders() {
    if (_vertexShader != 0) {
        TS_GL_CHECK(glDeleteShader(_vertexShader));
    }
    if (_fragmentShader != 0) {
        TS_GL_CHECK(glDeleteShader(_fragmentShader));
    }
    _vertexShader = 0;
    _fragmentShader = 0;
}

// Call after each link, because a link may move uniforms. It leaves this program in use, since the
// sampler values below go to the current program.
void GLProgram::updateUniforms() {
    if (!_isLinked) {
        // glGetUniformLocation and glUseProgram on a program that did not link are GL errors.
        for (GLint& location : _builtInUniforms) {
            location = -1;
        }
        _flags = {};
        return;
    }
    for (int slot = 0; slot < UNIFORM_MAX; ++slot) {
        // Gives -1 for a built-in that the linked shaders do not use. The flags below turn that
        // into work saved: a matrix nobody reads is not multiplied or inverted.
        _builtInUniforms[slot] = glGetUniformLocation(_program, kBuiltInUniformNames[slot]);
    }
    _flags.usesP = _builtInUniforms[UNIFORM_P_MATRIX] != -1;
    _flags.usesMV = _builtInUniforms[UNIFORM_MV_MATRIX] != -1;
    _flags.usesMVP = _builtInUniforms[UNIFORM_MVP_MATRIX] != -1;
    _flags.usesNormal = _builtInUniforms[UNIFORM_NORMAL_MATRIX] != -1;
    // One flag covers three uniforms. When only one of them is active the other two are still
    // passed to the setter, where their location of -1 stops them.
    _flags.usesTime = _builtInUniforms[UNIFORM_TIME] != -1 || _builtInUniforms[UNIFORM_SIN_TIME] != -1 ||
                      _builtInUniforms[UNIFORM_COS_TIME] != -1;
    _flags.usesRandom = _builtInUniforms[UNIFORM_RANDOM01] != -1;

    use();
    // Ties TS_Texture0 to TS_Texture3 to texture units 0 to 3; a link leaves all samplers at unit
    // 0. The sum relies on the four sampler slots being consecutive.
    for (int unit = 0; unit < 4; ++unit) {
        GLint location = _builtInUniforms[UNIFORM_SAMPLER0 + unit];
        if (location != -1) {
            setUniformLocationWith1i(location, unit);
        }
    }
}

void GLProgram::use() {
    GLStateCache::useProgram(_program);
}

// The program must be in use. Only built-ins whose flag is set are computed, so before
// updateUniforms has run on a linked program, or after reset, nothing is sent.
void GLProgram::setUniformsForBuiltins(const Mat4& projection, const Mat4& modelView, float timeSeconds) {
    if (_flags.usesP) {
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_P_MATRIX], projection.m, 1);
    }
    if (_flags.usesMV) {
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MV_MATRIX], modelView.m, 1);
    }
    if (_flags.usesMVP) {
        // Column-vector order: a vertex is taken through the model-view matrix first and then
        // through the projection.
        Mat4 modelViewProjection = projection * modelView;
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MVP_MATRIX], modelViewProjection.m, 1);
    }
    if (_flags.usesNormal) {
        // Normals need the inverse transpose of the upper 3x3 part, so that they stay
        // perpendicular to the surface under uneven scaling. A scale of (2, 1, 1) gives the
        // diagonal (0.5, 1, 1). Translation has no effect on directions and is zeroed first.
        Mat4 inverse = modelView;
        inverse.m[12] = inverse.m[13] = inverse.m[14] = 0.0f;
        inverse.inverse();
        inverse.transpose();
        const float* m = inverse.m;
        // The storage is column-major, so elements 3, 7 and 11, the bottom row, are left out along
        // with the fourth column.
        GLfloat normalMatrix[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
        setUniformLocationWithMatrix3fv(_builtInUniforms[UNIFORM_NORMAL_MATRIX], normalMatrix, 1);
    }
    if (_flags.usesTime) {
        float t = timeSeconds;
        // At t = 2 this sends (0.2, 2, 4, 8), so a shader can pick a slower or faster clock
        // without a multiplication.
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_TIME], t / 10.0f, t, t * 2.0f, t * 4.0f);
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_SIN_TIME], t / 8.0f, t / 4.0f, t / 2.0f,
                                 std::sin(t));
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_COS_TIME], t / 8.0f, t / 4.0f, t / 2.0f,
                                 std::cos(t));
    }
    if (_flags.usesRandom) {
        // rand() / RAND_MAX, with glibc's RAND_MAX of 2^31 - 1 taken as 2^31.
        constexpr float kScale = 1.0f / 2147483648.0f;
        // New numbers are drawn on each call, so two draws in one frame differ. The upper end can
        // be reached: a float cannot hold 2147483647 and rounds it to 2147483648, which gives
        // exactly 1.
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_RANDOM01], float(std::rand()) * kScale,
                                 float(std::rand()) * kScale, float(std::rand()) * kScale,
                                 float(std::rand()) * kScale);
    }
}

void GLProgram::setUniformsForBuiltins(const Mat4& modelView) {
    // Looked up per call rather than kept from construction: a program may be built before the director
    // exists, and the director may be replaced after a reset.
    const Director* director = Director::getInstance();
    // Time is counted in frames, not read from a clock: 120 frames at an interval of 1/60 give 2
    // seconds, however long they really took. A changed interval rescales the whole count, so the
    // value jumps.
    const float timeSeconds = float(director->getTotalFrames()) * director->getAnimationInterval();
    setUniformsForBuiltins(director->getMatrix(MatrixStackType::Projection), modelView, timeSeconds);
}

void GLProgram::setUniformsForBuiltins() {
    setUniformsForBuiltins(Director::getInstance()->getMatrix(MatrixStackType::ModelView));
}

// The pointer refers to the record inside this program's map, so it must not outlive the program.
// Null means that no such user uniform was active at the link. Arrays are found by their bare
// name.
const Uniform* GLProgram::getUniform(const std::string& name) const {
    auto it = _userUniforms.find(name);
    return it == _userUniforms.end() ? nullptr : &it->second;
}

const VertexAttrib* GLProgram::getVertexAttrib(const std::string& name) const {
    auto it = _vertexAttribs.find(name);
    return it == _vertexAttribs.end() ? nullptr : &it->second;
}

// Asks GL on each call instead of using the records, so it also finds built-in names. It needs a
// linked program and gives -1 for a name that is not active.
GLint GLProgram::getUniformLocation(const char* name) const {
    return glGetUniformLocation(_program, name);
}

// Takes effect at the next link; a program that is already linked keeps its locations until then.
void GLProgram::bindAttribLocation(const char* name, GLuint index) {
    TS_GL_CHECK(glBindAttribLocation(_program, index, name));
}

// Gives -1 for a built-in that the shaders do not use.
GLint GLProgram::getBuiltInUniformLocation(int slot) const {
    TS_ASSERT(slot >= 0 && slot < UNIFORM_MAX, "built-in uniform slot %d, there are %d", slot, UNIFORM_MAX);
    return _builtInUniforms[slot];
}

// Decides whether a setter must call GL: true means that the bytes are new and are now remembered,
// so the caller has to send them at once. False means a negative location, which marks an inactive
// uniform, or a value that was already sent.
bool GLProgram::updateUniformLocation(GLint location, const void* data, size_t byteLength) {
    if (location < 0) {
        return false;
    }
    auto it = _uniformValues.find(location);
    // The first value for a location is sent even when it equals GL's initial zero.
    if (it == _uniformValues.end()) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        _uniformValues.emplace(location, std::vector<uint8_t>(bytes, bytes + byteLength));
        return true;
    }
    std::vector<uint8_t>& cached = it->second;
    // The comparison is bitwise, so 0.0 and -0.0 count as different. Only the first byteLength
    // bytes are compared: after four vec4 (64 bytes) were sent, sending the first one again
    // unchanged (16 bytes) is skipped.
    if (cached.size() >= byteLength && std::memcmp(cached.data(), data, byteLength) == 0) {
        return false;
    }
    // The cache grows but does not shrink. GL keeps the array elements that a shorter upload does
    // not touch, so the bytes behind them stay valid here as well.
    if (cached.size() < byteLength) {
        cached.resize(byteLength);
    }
    std::memcpy(cached.data(), data, byteLength);
    return true;
}

// As for the setters below, the program must be in use: glUniform calls act on the current
// program, while the cache belongs to this one. With another program bound, the value would be
// remembered here but sent elsewhere, and later calls would skip it.
void GLProgram::setUniformLocationWith1i(GLint location, GLint i1) {
    if (updateUniformLocation(location, &i1, sizeof(i1))) {
        TS_GL_CHECK(glUniform1i(location, i1));
    }
}

void GLProgram::setUniformLocationWith1f(GLint location, GLfloat f1) {
    if (updateUniformLocation(location, &f1, sizeof(f1))) {
        TS_GL_CHECK(glUniform1f(location, f1));
    }
}

void GLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2) {
    GLfloat values[] = {f1, f2};
    if (updateUniformLocation(location, values, sizeof(values))) {
        TS_GL_CHECK(glUniform2f(location, f1, f2));
    }
}

void GLProgram::setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3) {
    GLfloat values[] = {f1, f2, f3};
    if (updateUniformLocation(location, values, sizeof(values))) {
        TS_GL_CHECK(glUniform3f(location, f1, f2, f3));
    }
}

void GLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4) {
    GLfloat values[] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, values, sizeof(values))) {
        TS_GL_CHECK(glUniform4f(location, f1, f2, f3, f4));
    }
}

// In the array setters count is the number of elements, not floats. For the 3fv form a count of 3
// reads 9 floats, 36 bytes.
void GLProgram::setUniformLocationWith1fv(GLint location, const GLfloat* floats, unsigned int count) {
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * count)) {
        TS_GL_CHECK(glUniform1fv(location, GLsizei(count), floats));
    }
}

void GLProgram::setUniformLocationWith2fv(GLint location, const GLfloat* floats, unsigned int count) {
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 2 * count)) {
        TS_GL_CHECK(glUniform2fv(location, GLsizei(count), floats));
    }
}

void GLProgram::setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int count) {
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 3 * count)) {
        TS_GL_CHECK(glUniform3fv(location, GLsizei(count), floats));
    }
}

void GLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int count) {
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 4 * count)) {
        TS_GL_CHECK(glUniform4fv(location, GLsizei(count), floats));
    }
}

// The matrices must be column-major: ES 2.0 accepts only GL_FALSE for the transpose argument.
void GLProgram::setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrices, unsigned int count) {
    if (updateUniformLocation(location, matrices, sizeof(GLfloat) * 9 * count)) {
        TS_GL_CHECK(glUniformMatrix3fv(location, GLsizei(count), GL_FALSE, matrices));
    }
}

void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrices, unsigned int count) {
    if (updateUniformLocation(location, matrices, sizeof(GLfloat) * 16 * count)) {
        TS_GL_CHECK(glUniformMatrix4fv(location, GLsizei(count), GL_FALSE, matrices));
    }
}

// Forgets the GL names without deleting them, so it fits only when they no longer exist, as after
// a lost context; names still alive would leak. The attribute and user uniform records are kept,
// so pointers to them stay valid, though their locations are out of date until the next link.
// Build again with init, link and updateUniforms.
void GLProgram::reset() {
    _program = 0;
    _vertexShader = 0;
    _fragmentShader = 0;
    _isLinked = false;
    for (GLint& location : _builtInUniforms) {
        location = 0;
    }
    // Location 0 is some other uniform until updateUniforms runs: send no built-in before then.
    _flags = {};
    _uniformValues.clear();
}

const char* GLProgram::nameForLog() const {
    return _debugName.empty() ? "(unnamed)" : _debugName.c_str();
}

// Both shader fields read 0 once link has run, because it deletes the shaders. With 64-bit
// addresses and 32-bit ints the longest text is 112 characters, which fits the buffer.
std::string GLProgram::getDescription() const {
    char text[128];
    std::snprintf(text, sizeof(text),
                  "<GLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                  reinterpret_cast<size_t>(this), int(_program), int(_vertexShader), int(_fragmentShader));
    return text;
}

} // namespace tessel
