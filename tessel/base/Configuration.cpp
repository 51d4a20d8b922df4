/*
 * Keeps a dictionary of build facts and graphics limits, with the GPU answers also held in member
 * fields. Creating the shared instance fills in only the build facts. The GPU survey is a separate
 * step that needs a current GL context; it stores the extension string first, and the support
 * flags and the sample limit are then derived from it. Lookups return the caller's default for
 * keys that have not been filled in.
 */
#include "base/Configuration.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "base/Log.h"
#include "base/Version.h"

namespace tessel {

namespace {

// Holds the one reference that creation gives; destroyInstance releases it and clears the pointer,
// so a later getInstance starts afresh without the GPU values.
Configuration* s_sharedConfiguration = nullptr;

// GL_MAX_SAMPLES is not an ES 2.0 enum: each multisample extension brings its own, and asking with none
// of them present raises GL_INVALID_ENUM.
struct MultisampleExtension {
    const char* name;
    GLenum maxSamplesEnum;
};
constexpr MultisampleExtension kMultisampleExtensions[] = {
    {"GL_APPLE_framebuffer_multisample", GL_MAX_SAMPLES_APPLE},
    {"GL_EXT_multisampled_render_to_texture", GL_MAX_SAMPLES_EXT},
    {"GL_IMG_multisampled_render_to_texture", GL_MAX_SAMPLES_IMG},
    {"GL_ANGLE_framebuffer_multisample", GL_MAX_SAMPLES_ANGLE},
    {"GL_NV_framebuffer_multisample", GL_MAX_SAMPLES_NV},
    {"GL_EXT_framebuffer_multisample", GL_MAX_SAMPLES_EXT},
};

// glGetString answers null with no current context; the value is then an empty text.
const char* glText(GLenum name) {
    return reinterpret_cast<const char*>(glGetString(name));
}

// With no current context glGetIntegerv writes nothing, so the 0 stays.
int glInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

} // namespace

Configuration* Configuration::getInstance() {
    if (s_sharedConfiguration == nullptr) {
        s_sharedConfiguration = new Configuration();
        s_sharedConfiguration->init();
    }
    return s_sharedConfiguration;
}

void Configuration::destroyInstance() {
    if (s_sharedConfiguration != nullptr) {
        s_sharedConfiguration->release();
        s_sharedConfiguration = nullptr;
    }
}

Configuration::~Configuration() = default;

bool Configuration::init() {
    _valueDict["tessel.x.version"] = Value(tesselVersion());
    _valueDict["tessel.x.compiled_with_profiler"] = Value(false);
    _valueDict["tessel.x.compiled_with_gl_state_cache"] = Value(true);
    _valueDict["tessel.x.build_type"] = Value("RELEASE");
    return true;
}

// Until this runs the "gl." keys are absent and getValue returns the caller's default for them.
// Running it again overwrites the earlier answers.
void Configuration::gatherGPUInfo() {
    _valueDict["gl.vendor"] = Value(glText(GL_VENDOR));
    _valueDict["gl.renderer"] = Value(glText(GL_RENDERER));
    _valueDict["gl.version"] = Value(glText(GL_VERSION));

    const char* extensions = glText(GL_EXTENSIONS);
    // Kept apart from the text so that "no answer from GL" makes every extension test false,
    // whatever the search name.
    _hasGLExtensions = extensions != nullptr;
    _glExtensions = extensions != nullptr ? extensions : "";

    _maxTextureSize = glInteger(GL_MAX_TEXTURE_SIZE);
    _valueDict["gl.max_texture_size"] = Value(_maxTextureSize);

    _maxTextureUnits = glInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    _valueDict["gl.max_texture_units"] = Value(_maxTextureUnits);

    // Has to come after the extension string is stored, because queryMaxSamples picks its enum by
    // searching that string.
    _maxSamplesAllowed = queryMaxSamples();
    _valueDict["gl.max_samples_allowed"] = Value(_maxSamplesAllowed);

    _supportsETC1 = hasGLExtension("GL_OES_compressed_ETC1_RGB8_texture");
    _valueDict["gl.supports_ETC1"] = Value(_supportsETC1);

    _supportsS3TC = hasGLExtension("GL_EXT_texture_compression_s3tc");
    _valueDict["gl.supports_S3TC"] = Value(_supportsS3TC);

    _supportsATITC = hasGLExtension("GL_AMD_compressed_ATC_texture");
    _valueDict["gl.supports_ATITC"] = Value(_supportsATITC);

    _supportsPVRTC = hasGLExtension("GL_IMG_texture_compression_pvrtc");
    _valueDict["gl.supports_PVRTC"] = Value(_supportsPVRTC);

    // Set without asking the driver: ES 2.0 itself accepts textures whose sides are not powers of
    // two, though only with clamped wrapping and no mipmaps.
    _supportsNPOT = true;
    _valueDict["gl.supports_NPOT"] = Value(true);

    // A substring of "GL_IMG_texture_format_BGRA8888", the name the driver lists.
    _supportsBGRA8888 = hasGLExtension("GL_IMG_texture_format_BGRA888");
    _valueDict["gl.supports_BGRA8888"] = Value(_supportsBGRA8888);

    _supportsDiscardFramebuffer = hasGLExtension("GL_EXT_discard_framebuffer");
    _valueDict["gl.supports_discard_framebuffer"] = Value(_supportsDiscardFramebuffer);

    // Searched without a vendor prefix, so "GL_OES_vertex_array_object" matches, as would the same
    // extension under another prefix.
    _supportsShareableVAO = hasGLExtension("vertex_array_object");
    _valueDict["gl.supports_vertex_array_object"] = Value(_supportsShareableVAO);

    // Nothing above should fail; if a driver still objects, say so here rather than let the error
    // surface at some unrelated later call.
    for (int i = 0; i < 16; ++i) {
        GLenum error = glGetError();
        if (error == GL_NO_ERROR) {
            break;
        }
        log("configuration: the GPU survey left GL error 0x%04X", static_cast<unsigned>(error));
    }
}

// The table order decides: the first listed extension that is present supplies the enum, and later
// ones are not asked. With none present the answer is 0 and no GL query is made.
int Configuration::queryMaxSamples() const {
    for (const MultisampleExtension& extension : kMultisampleExtensions) {
        if (hasGLExtension(extension.name)) {
            return glInteger(extension.maxSamplesEnum);
        }
    }
    return 0;
}

// Returns a reference either into the dictionary or to defaultValue itself, so the default must
// live as long as the caller uses the result.
const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const {
    auto it = _valueDict.find(key);
    return it != _valueDict.end() ? it->second : defaultValue;
}

// Wraps the whole dictionary in one Value so that its description covers every entry gathered so
// far.
std::string Configuration::getInfo() const {
    return Value(_valueDict).getDescription();
}

// A plain substring search over the full list: part of a name is enough, and a name that begins a
// longer one matches that one too.
bool Configuration::hasGLExtension(const std::string& searchName) const {
    return _hasGLExtensions && _glExtensions.find(searchName) != std::string::npos;
}

} // namespace tessel
