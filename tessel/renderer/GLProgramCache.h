// The process-wide table of shader programs by key. On first use it builds the engine's 28 built-in
// programs (keys GLProgram::kShaderName*); the game adds its own under its own keys.
#pragma once

#include <string>
#include <unordered_map>

#include "base/Ref.h"

namespace tessel {

class EventListenerCustom;
class GLProgram;

class GLProgramCache : public Ref {
public:
    /// Kinds of the built-in programs, the numbers loadDefaultGLProgram takes.
    enum BuiltinKind : int {
        kPositionTextureColor,
        kPositionTextureColorNoMVP,
        kPositionTextureColorAlphaTest,
        kPositionTextureColorAlphaTestNoMV,
        kPositionColor,
        kPositionColorTexAsPointsize,
        kPositionColorNoMVP,
        kPositionTexture,
        kPositionTextureUColor,
        kPositionTextureA8Color,
        kPositionUColor,
        kPositionLengthTextureColor,
        kLabelDistanceFieldNormal,
        kLabelDistanceFieldGlow,
        kUIGrayScale,
        kLabelNormal,
        kLabelOutline,
        kLabelNormalNoMVP,
        kLabelDistanceFieldNormalNoMVP,
        kLabelDistanceFieldGlowNoMVP,
        k3DPosition,
        k3DPositionTexture,
        k3DSkinPositionTexture,
        k3DPositionNormal,
        k3DPositionNormalTexture,
        k3DSkinPositionNormalTexture,
        k3DParticleTexture,
        k3DParticleColor,
        k3DSkybox,
        k3DTerrain,
        kCameraClear,
        kBuiltinKindCount,
    };

    /// The cache, made on the first call with every built-in program compiled (a GL context must be
    /// current). Main thread.
    static GLProgramCache* getInstance();

    /// Releases the cache and with it every program it holds; the director's reset calls it.
    static void destroyInstance();

    ~GLProgramCache() override;

    /// The program stored under the key, or null. A built-in program that failed to build is absent.
    GLProgram* getGLProgram(const std::string& key) const;

    /// Stores the program under the key, retained, releasing the program it replaces; nothing when the
    /// key already holds this program. A null program is stored as null.
    void addGLProgram(GLProgram* program, const std::string& key);

    /// Every key and its program.
    const std::unordered_map<std::string, GLProgram*>& getPrograms() const { return _programs; }

    /// Builds every built-in program whose key is not taken yet and stores it. A program that does not
    /// compile or link is logged (with the GL info log) and left out, so getGLProgram gives null for it.
    void loadDefaultGLPrograms();

    /// Initialises `program` from the sources of one built-in kind, links it and looks up its uniforms.
    /// False, logged, when the kind is unknown or the sources do not compile or link.
    bool loadDefaultGLProgram(GLProgram* program, int kind);

    /// Rebuilds the three lit programs in place (their holders keep working pointers) after the number
    /// of lights the shaders take changed in the configuration. A program that fails to rebuild is
    /// removed from the cache.
    void reloadLightDependentPrograms();

    /// The defines of MAX_DIRECTIONAL_LIGHT_NUM, MAX_POINT_LIGHT_NUM and MAX_SPOT_LIGHT_NUM from the
    /// configuration, put in front of both sources of the lit programs.
    std::string getShaderMacrosForLight() const;

    /// The same text for the given numbers of lights.
    static std::string formatShaderMacrosForLight(int directionalLights, int pointLights, int spotLights);

private:
    GLProgramCache() = default;

    bool init();

    std::unordered_map<std::string, GLProgram*> _programs;
    // Rebuilds the lit programs on "config_file_loaded"; held here too, so the cache can unregister it.
    EventListenerCustom* _configFileLoadedListener = nullptr;
};

} // namespace tessel
