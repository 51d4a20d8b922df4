// What the engine build and the GPU support: named values (version, build facts, GL strings and limits,
// extension flags) and the typed answers the image, texture and renderer code consult.
#pragma once

#include <string>

#include "base/Ref.h"
#include "base/Value.h"

namespace tessel {

/// The configuration singleton. Nothing loads a file into it: it holds what init and the GPU survey
/// store. Main thread only.
class Configuration : public Ref {
public:
    /// The singleton, made and initialised on the first call (or the first call after destroyInstance).
    static Configuration* getInstance();

    /// Releases the singleton; the next getInstance makes a new one with no GPU information.
    static void destroyInstance();

    ~Configuration() override;

    /// Stores the build facts: "tessel.x.version", "tessel.x.compiled_with_profiler",
    /// "tessel.x.compiled_with_gl_state_cache" and "tessel.x.build_type". Always true.
    bool init();

    /// Reads the GL strings, limits and extensions of the current context into the typed fields and the
    /// values, over any earlier survey. Call with the context current; with none, every extension test
    /// answers false and the limits are 0. Leaves no GL error pending.
    void gatherGPUInfo();

    /// The stored value for the key, else `defaultValue`; nothing is inserted. The reference may be the
    /// default itself, so use it before that goes out of scope.
    const Value& getValue(const std::string& key, const Value& defaultValue = Value::Null) const;

    /// Every stored value as the text of Value::getDescription, for the debug console.
    std::string getInfo() const;

    /// Whether the GL extension string of the last survey contains the name. A plain substring test,
    /// so a name also matches inside a longer one. False before any survey.
    bool hasGLExtension(const std::string& searchName) const;

    /// GL_MAX_TEXTURE_SIZE in pixels; 0 before the survey.
    int getMaxTextureSize() const { return _maxTextureSize; }
    /// Non-power-of-two textures; true once surveyed (OpenGL ES 2.0 has them with clamped wrapping).
    bool supportsNPOT() const { return _supportsNPOT; }
    /// Overrides what gatherGPUInfo found, for code paths of GPUs without non-power-of-two textures.
    void setSupportsNPOT(bool supported) { _supportsNPOT = supported; }
    bool supportsPVRTC() const { return _supportsPVRTC; }
    /// Always false: ETC1 textures are decoded in software, whatever the GPU announces.
    bool supportsETC() const { return false; }
    /// Always false: S3TC textures are decoded in software, whatever the GPU announces.
    bool supportsS3TC() const { return false; }
    bool supportsATITC() const { return _supportsATITC; }
    bool supportsBGRA8888() const { return _supportsBGRA8888; }
    /// Whether vertex array objects can be used (an OES/ARB/APPLE vertex_array_object extension).
    bool supportsShareableVAO() const { return _supportsShareableVAO; }

    /// Lights of each kind the 3D shaders take.
    int getMaxSupportDirLightInShader() const { return _maxDirLightInShader; }
    int getMaxSupportPointLightInShader() const { return _maxPointLightInShader; }
    int getMaxSupportSpotLightInShader() const { return _maxSpotLightInShader; }

    /// The quality level the 3D animation reads when it is set up.
    int getAnimate3DQuality() const { return _animate3DQuality; }

private:
    Configuration() = default;

    int queryMaxSamples() const;

    int _maxTextureSize = 0;
    bool _supportsPVRTC = false;
    bool _supportsETC1 = false;
    bool _supportsS3TC = false;
    bool _supportsATITC = false;
    bool _supportsNPOT = false;
    bool _supportsBGRA8888 = false;
    bool _supportsDiscardFramebuffer = false;
    bool _supportsShareableVAO = false;
    int _maxSamplesAllowed = 0;
    int _maxTextureUnits = 0;
    // A copy: the string GL returns lives only as long as its context, and contexts come and go.
    std::string _glExtensions;
    bool _hasGLExtensions = false;
    int _maxDirLightInShader = 1;
    int _maxPointLightInShader = 1;
    int _maxSpotLightInShader = 1;
    int _animate3DQuality = 1;
    ValueMap _valueDict;
};

} // namespace tessel
