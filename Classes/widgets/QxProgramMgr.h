// The game's shader looks: each effect name maps to a pair of shader files under "shader/"; programs
// are built on first use and kept in the engine's program cache under the effect name, program states
// come with the effect's extra inputs set, and every program is rebuilt in place when the renderer is
// re-created (the GL context was lost).
#pragma once

#include <map>
#include <string>

#include "base/Ref.h"
#include "base/RefVector.h"
#include "ground/GameSingleton.h"

namespace tessel {
class EventListenerCustom;
class GLProgram;
class GLProgramState;
class Sprite;
} // namespace tessel

/// The five effect names (also the program cache keys).
inline constexpr const char* kShaderBlur = "shader_blur";
inline constexpr const char* kShaderGradualAlpha = "shader_gradual_alpha";
inline constexpr const char* kShaderGradualShow = "shader_gradual_show";
inline constexpr const char* kShaderGradualDisshow = "shader_gradual_disshow";
inline constexpr const char* kShaderGlow = "shader_glow";

class QxProgramMgr : public tessel::Ref, public GameSingleton<QxProgramMgr> {
public:
    /// The program of the effect, from the cache or built from its files; null when the name is none of
    /// the five or the files are missing or do not compile (logged with the compiler's log).
    tessel::GLProgram* getProgram(const std::string& effectName);
    /// A new program state of the effect's program (never shared) with its extra inputs set; null when
    /// there is no program (the caller keeps the look the node has).
    tessel::GLProgramState* getProgramState(const std::string& effectName);
    /// The shared state of the engine's "ShaderPositionTextureColor_noMVP": a sprite's normal look.
    tessel::GLProgramState* getDefaultProgramState();
    /// Resets, rebuilds and relinks every cached program of the table in the order of their names,
    /// keeping the program objects, so that the states that hold them draw again.
    void reloadPrograms();

    /// The effect names and their file prefixes.
    const std::map<std::string, std::string>& getProgramTable() const { return _programTable; }

    ~QxProgramMgr() override;

private:
    friend class GameSingleton<QxProgramMgr>;
    QxProgramMgr();
    bool init();

    std::map<std::string, std::string> _programTable;
    tessel::RefVector<tessel::Sprite*> _keptSprites; // keep the extra textures in the cache
    tessel::EventListenerCustom* _rendererListener = nullptr;
};

/// Switches the sprite's look: 0 normal (blend (1, 0x0303), the default state), 1 glow (blend (0x0302,
/// 0x0303), a new glow state), 2 alpha sweep (a new "shader_gradual_alpha" state at "time" 0, blend
/// unchanged); other modes and a null sprite change nothing (a null sprite is logged).
void setNodeShaderMode(tessel::Sprite* sprite, int mode);
