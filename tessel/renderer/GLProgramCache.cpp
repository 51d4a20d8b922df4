/*
 * Builds the engine's shader programs from a constant table of key, kind and sources, and keeps
 * them with the game's own programs in a map from key to retained pointer. The first getInstance
 * call runs init, which builds each table row and then listens for the configuration event. A
 * build runs in a fixed order: compile, bind an extra attribute if needed, link, look up uniforms.
 * The same build routine serves the later rebuild of the lit programs, which keeps the program
 * objects and replaces only what they hold in GL.
 */
#include "renderer/GLProgramCache.h"

#include <cstdio>
#include <iterator>

#include "base/Configuration.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "renderer/BuiltinShaders.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"

namespace tessel {

namespace {

// Holds the reference that comes with new, which destroyInstance gives back. It is null before the
// first getInstance and again after destroyInstance, so a later getInstance builds a fresh cache
// without the programs the game had added.
GLProgramCache* s_programCache = nullptr;

// One row per built-in program. The strings are borrowed, not copied, so they have to outlive the
// table.
struct BuiltinProgram {
    const char* key;
    int kind;
    const char* vertexSource;
    const char* fragmentSource;
    // True when the sources need the light-count defines in front of them. The same flag selects
    // the rows that reloadLightDependentPrograms rebuilds.
    bool dependsOnLights;
    // The fragment colour is the vertex colour times something (GLProgram::isOutputScaledByVertexColor).
    bool scaledByVertexColor = false;
};

using namespace BuiltinShaders;

// In the order the programs are built (the particle programs colour first).
const BuiltinProgram kBuiltinPrograms[] = {
    {GLProgram::kShaderNamePositionTextureColor, GLProgramCache::kPositionTextureColor,
     kPositionTextureColorVert, kPositionTextureColorFrag, false, true},
    {GLProgram::kShaderNamePositionTextureColorNoMVP, GLProgramCache::kPositionTextureColorNoMVP,
     kPositionTextureColorNoMVPVert, kPositionTextureColorFrag, false, true},
    {GLProgram::kShaderNamePositionTextureColorAlphaTest, GLProgramCache::kPositionTextureColorAlphaTest,
     kPositionTextureColorVert, kPositionTextureColorAlphaTestFrag, false, true},
    {GLProgram::kShaderNamePositionTextureColorAlphaTestNoMV,
     GLProgramCache::kPositionTextureColorAlphaTestNoMV, kPositionTextureColorNoMVPVert,
     kPositionTextureColorAlphaTestFrag, false, true},
    {GLProgram::kShaderNamePositionColor, GLProgramCache::kPositionColor, kPositionColorVert,
     kPositionColorFrag, false, true},
    {GLProgram::kShaderNamePositionColorTexAsPointsize, GLProgramCache::kPositionColorTexAsPointsize,
     kPositionColorTexAsPointsizeVert, kPositionColorFrag, false},
    {GLProgram::kShaderNamePositionColorNoMVP, GLProgramCache::kPositionColorNoMVP,
     kPositionTextureColorNoMVPVert, kPositionColorFrag, false, true},
    {GLProgram::kShaderNamePositionTexture, GLProgramCache::kPositionTexture, kPositionTextureVert,
     kPositionTextureFrag, false},
    {GLProgram::kShaderNamePositionTextureUColor, GLProgramCache::kPositionTextureUColor,
     kPositionTextureVert, kPositionTextureUColorFrag, false},
    {GLProgram::kShaderNamePositionTextureA8Color, GLProgramCache::kPositionTextureA8Color,
     kPositionTextureColorVert, kPositionTextureA8ColorFrag, false, true},
    {GLProgram::kShaderNamePositionUColor, GLProgramCache::kPositionUColor, kPositionUColorVert,
     kPositionColorFrag, false},
    {GLProgram::kShaderNamePositionLengthTextureColor, GLProgramCache::kPositionLengthTextureColor,
     kPositionLengthTextureColorVert, kPositionLengthTextureColorFrag, false},
    {GLProgram::kShaderNameLabelDFNormal, GLProgramCache::kLabelDistanceFieldNormal,
     kPositionTextureColorVert, kLabelDistanceFieldNormalFrag, false, true},
    {GLProgram::kShaderNameLabelDFGlow, GLProgramCache::kLabelDistanceFieldGlow, kPositionTextureColorVert,
     kLabelDistanceFieldGlowFrag, false, true},
    {GLProgram::kShaderNameUIGrayScale, GLProgramCache::kUIGrayScale, kPositionTextureColorNoMVPVert,
     kUIGrayScaleFrag, false},
    {GLProgram::kShaderNameLabelNormal, GLProgramCache::kLabelNormal, kPositionTextureColorVert,
     kLabelNormalFrag, false, true},
    {GLProgram::kShaderNameLabelOutline, GLProgramCache::kLabelOutline, kPositionTextureColorVert,
     kLabelOutlineFrag, false, true},
    {GLProgram::kShaderNameLabelNormalNoMVP, GLProgramCache::kLabelNormalNoMVP,
     kPositionTextureColorNoMVPVert, kLabelNormalFrag, false, true},
    {GLProgram::kShaderNameLabelDFNormalNoMVP, GLProgramCache::kLabelDistanceFieldNormalNoMVP,
     kPositionTextureColorNoMVPVert, kLabelDistanceFieldNormalFrag, false, true},
    {GLProgram::kShaderNameLabelDFGlowNoMVP, GLProgramCache::kLabelDistanceFieldGlowNoMVP,
     kPositionTextureColorNoMVPVert, kLabelDistanceFieldGlowFrag, false, true},
    {GLProgram::kShaderName3DPosition, GLProgramCache::k3DPosition, k3DPositionTextureVert, k3DColorFrag,
     false},
    {GLProgram::kShaderName3DPositionTexture, GLProgramCache::k3DPositionTexture, k3DPositionTextureVert,
     k3DColorTextureFrag, false},
    {GLProgram::kShaderName3DSkinPositionTexture, GLProgramCache::k3DSkinPositionTexture,
     k3DSkinPositionTextureVert, k3DColorTextureFrag, false},
    {GLProgram::kShaderName3DPositionNormal, GLProgramCache::k3DPositionNormal, k3DPositionNormalTextureVert,
     k3DColorNormalFrag, true},
    {GLProgram::kShaderName3DPositionNormalTexture, GLProgramCache::k3DPositionNormalTexture,
     k3DPositionNormalTextureVert, k3DColorNormalTextureFrag, true},
    {GLProgram::kShaderName3DSkinPositionNormalTexture, GLProgramCache::k3DSkinPositionNormalTexture,
     k3DSkinPositionNormalTextureVert, k3DColorNormalTextureFrag, true},
    {GLProgram::kShaderName3DParticleColor, GLProgramCache::k3DParticleColor, k3DParticleVert,
     k3DParticleColorFrag, false},
    {GLProgram::kShaderName3DParticleTexture, GLProgramCache::k3DParticleTexture, k3DParticleVert,
     k3DParticleTextureFrag, false},
    {GLProgram::kShaderName3DSkybox, GLProgramCache::k3DSkybox, k3DSkyboxVert, k3DSkyboxFrag, false},
    {GLProgram::kShaderName3DTerrain, GLProgramCache::k3DTerrain, k3DTerrainVert, k3DTerrainFrag, false},
    {GLProgram::kShaderNameCameraClear, GLProgramCache::kCameraClear, kCameraClearVert, kCameraClearFrag,
     false},
};
// Compares only the number of rows with the number of kinds. That each kind has its own row is up
// to whoever edits the table, since findBuiltin stops at the first match.
static_assert(std::size(kBuiltinPrograms) == size_t(GLProgramCache::kBuiltinKindCount),
              "one row per built-in kind");

// Searches by kind instead of indexing, because the rows do not follow the enum:
// k3DParticleTexture is 26 but sits at index 27, after the colour particle row. An unknown kind,
// kBuiltinKindCount included, gives null.
const BuiltinProgram* findBuiltin(int kind) {
    for (const BuiltinProgram& row : kBuiltinPrograms) {
        if (row.kind == kind) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace

GLProgramCache* GLProgramCache::getInstance() {
    if (s_programCache == nullptr) {
        s_programCache = new GLProgramCache();
        // The result is not checked: init returns true even when some programs failed to build,
        // and those are simply absent from the table.
        s_programCache->init();
    }
    return s_programCache;
}

void GLProgramCache::destroyInstance() {
    TS_SAFE_RELEASE_NULL(s_programCache);
}

// The listener's callback captures this cache, so it is unregistered before the cache goes away.
// Programs that others have retained outlive the table's release, and null entries are skipped.
GLProgramCache::~GLProgramCache() {
    if (_configFileLoadedListener != nullptr) {
        // A director's reset has removed it already; one made later never had it.
        if (Director* director = Director::getInstanceIfExists()) {
            director->getEventDispatcher()->removeEventListener(_configFileLoadedListener);
        }
        TS_SAFE_RELEASE_NULL(_configFileLoadedListener);
    }
    for (auto& entry : _programs) {
        TS_SAFE_RELEASE(entry.second);
    }
}

bool GLProgramCache::init() {
    loadDefaultGLPrograms();
    // Without a director there is no dispatcher to hear the event from (and none is made for it).
    if (Director* director = Director::getInstanceIfExists()) {
        _configFileLoadedListener = EventListenerCustom::create(
            "config_file_loaded", [this](EventCustom*) { reloadLightDependentPrograms(); });
        // This reference keeps the pointer valid for the destructor, whatever the dispatcher does
        // with its own. Without a director the pointer stays null and the destructor skips the
        // whole step.
        TS_SAFE_RETAIN(_configFileLoadedListener);
        director->getEventDispatcher()->addEventListenerWithFixedPriority(_configFileLoadedListener, -1);
    }
    return true;
}

// The pointer is borrowed: no reference is added, so a caller that keeps it past a replacement, a
// failed reload or destroyInstance must retain it. Null means either an unknown key or a stored
// null.
GLProgram* GLProgramCache::getGLProgram(const std::string& key) const {
    auto it = _programs.find(key);
    return it == _programs.end() ? nullptr : it->second;
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key) {
    auto it = _programs.find(key);
    if (it != _programs.end()) {
        // Storing the same program again must stop here: the release below could drop its last
        // reference before the retain.
        if (it->second == program) {
            return;
        }
        TS_SAFE_RELEASE(it->second);
        _programs.erase(it);
    }
    TS_SAFE_RETAIN(program);
    _programs.emplace(key, program);
}

void GLProgramCache::loadDefaultGLPrograms() {
    for (const BuiltinProgram& row : kBuiltinPrograms) {
        // A taken key is left alone, even if it holds null, so a second call only fills gaps such
        // as a program that failed earlier.
        if (_programs.count(row.key) != 0) {
            continue;
        }
        auto* program = new GLProgram();
        program->setDebugName(row.key);
        // Set here and not in loadDefaultGLProgram, so a program that a caller passes to that
        // method directly keeps whatever value it had.
        program->setOutputScaledByVertexColor(row.scaledByVertexColor);
        if (!loadDefaultGLProgram(program, row.kind)) {
            program->release();
            continue;
        }
        // No retain: the reference from new passes to the table. The failure branch above releases
        // that same reference instead.
        _programs.emplace(row.key, program);
    }
}

// Works on a new program or on one that has been reset, and takes no reference to it. A false
// return leaves the program with the caller, who decides whether to release it.
bool GLProgramCache::loadDefaultGLProgram(GLProgram* program, int kind) {
    const BuiltinProgram* row = findBuiltin(kind);
    TS_FAIL_IF(row == nullptr, false, "glprogramcache: no built-in program of kind %d", kind);
    // Fills in a name only when there is none, so a name the caller chose stays in the log lines.
    if (program->getDebugName().empty()) {
        program->setDebugName(row->key);
    }
    bool initialised = false;
    if (row->dependsOnLights) {
        // The defines go in front of both sources, so the vertex and fragment shaders agree on the
        // light counts. They are read from the configuration on each build, which is how a reload
        // picks up new numbers.
        std::string macros = getShaderMacrosForLight();
        std::string vertexSource = macros + row->vertexSource;
        std::string fragmentSource = macros + row->fragmentSource;
        initialised = program->initWithByteArrays(vertexSource.c_str(), fragmentSource.c_str());
    } else {
        initialised = program->initWithByteArrays(row->vertexSource, row->fragmentSource);
    }
    if (!initialised) {
        return false;
    }
    if (kind == kPositionUColor) {
        // link() binds only the predefined a_ names, so this one is bound by hand to location 0.
        // It has to happen after initialisation, which creates the GL program, and before the
        // link, when bindings take effect.
        program->bindAttribLocation("aVertex", GLProgram::VERTEX_ATTRIB_POSITION);
    }
    if (!program->link()) {
        return false;
    }
    // Needs a linked program. It also makes this program current, so building or reloading changes
    // the program in use.
    program->updateUniforms();
    return true;
}

// Walks the constant table rather than the map, so erasing an entry inside the loop is harmless.
// Whatever program is stored under a lit key is rebuilt from the built-in sources.
void GLProgramCache::reloadLightDependentPrograms() {
    for (const BuiltinProgram& row : kBuiltinPrograms) {
        if (!row.dependsOnLights) {
            continue;
        }
        auto it = _programs.find(row.key);
        if (it == _programs.end() || it->second == nullptr) {
            continue;
        }
        GLProgram* program = it->second;
        // The context is alive here (unlike after a context loss): delete the old GL program rather than
        // leaving it behind at every reload.
        if (program->getProgram() != 0) {
            GLStateCache::deleteProgram(program->getProgram());
        }
        // Comes after the deletion because reset forgets the GL name without deleting anything. It
        // also empties the uniform value cache, so values sent to the old program do not suppress
        // sends to the new one.
        program->reset();
        if (!loadDefaultGLProgram(program, row.kind)) {
            // Only the table's reference is dropped; other holders keep the object, but unlinked.
            // The pointer was copied out beforehand because the iterator is invalid after the
            // erase. The key is then free for loadDefaultGLPrograms to try again.
            _programs.erase(it);
            program->release();
        }
    }
}

std::string GLProgramCache::getShaderMacrosForLight() const {
    Configuration* configuration = Configuration::getInstance();
    return formatShaderMacrosForLight(configuration->getMaxSupportDirLightInShader(),
                                      configuration->getMaxSupportPointLightInShader(),
                                      configuration->getMaxSupportSpotLightInShader());
}

std::string GLProgramCache::formatShaderMacrosForLight(int directionalLights, int pointLights,
                                                       int spotLights) {
    // Large enough for any counts: the fixed text is 98 characters and a 32-bit int prints at most
    // 11, so three of them give at most 131 plus the terminator. The text ends in a newline, so
    // the shader source that follows starts on its own line.
    char text[256];
    std::snprintf(text, sizeof(text),
                  "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n\n#define MAX_POINT_LIGHT_NUM %d \n\n#define "
                  "MAX_SPOT_LIGHT_NUM %d \n",
                  directionalLights, pointLights, spotLights);
    return text;
}

} // namespace tessel
