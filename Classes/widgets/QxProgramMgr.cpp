/*
 * Hands out shader programs and their states by effect name. Programs are built on first request
 * and shared through the engine's program cache, while getProgramState makes a new state per call,
 * so sprites with the same effect can each have their own "time". When the renderer is recreated,
 * the listener set up in init has the programs rebuilt in place. setNodeShaderMode applies some of
 * these looks straight to a sprite.
 */
#include "widgets/QxProgramMgr.h"

#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Log.h"
#include "math/Vec3.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

using tessel::GLProgram;
using tessel::GLProgramCache;
using tessel::GLProgramState;

namespace {

const char* const kRendererRecreated = "event_renderer_recreated";

const char* const kBlurMask = "shader/mask0.png";
const char* const kNoiseMask = "shader/groudnmix2.jpg";
const char* const kSweepMask = "shader/cooldown3.png";

// The file each effect's "u_texture1" samples, or null.
const char* maskOf(const std::string& effectName) {
    if (effectName == kShaderBlur) {
        return kBlurMask;
    }
    if (effectName == kShaderGradualAlpha) {
        return kNoiseMask;
    }
    // Showing and hiding sample the same mask; the difference lies in their programs.
    if (effectName == kShaderGradualShow || effectName == kShaderGradualDisshow) {
        return kSweepMask;
    }
    return nullptr;
}

} // namespace

QxProgramMgr::QxProgramMgr() {
    init();
}

bool QxProgramMgr::init() {
    _programTable = {{kShaderBlur, "shader/lowhp"},
                     {kShaderGradualAlpha, "shader/groundmix2"},
                     {kShaderGradualShow, "shader/gradual_show"},
                     {kShaderGradualDisshow, "shader/gradual_disappear"},
                     {kShaderGlow, "shader/glowfade"}};
    // The mask sprites are held for the manager's lifetime. A picture that fails here is skipped,
    // and getProgramState asks for its texture again when the effect is used.
    for (const char* file : {kNoiseMask, kBlurMask, kSweepMask}) {
        if (tessel::Sprite* sprite = tessel::Sprite::create(file)) {
            _keptSprites.pushBack(sprite);
        }
    }
    _rendererListener = tessel::EventListenerCustom::create(
        kRendererRecreated, [this](tessel::EventCustom*) { reloadPrograms(); });
    if (_rendererListener != nullptr) {
        // Our own reference keeps the pointer valid for the destructor, whatever the dispatcher
        // does with its own.
        _rendererListener->retain();
        tessel::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
            _rendererListener, -1);
    }
    return true;
}

QxProgramMgr::~QxProgramMgr() {
    if (_rendererListener != nullptr) {
        // The listener's lambda captures this manager, so it has to leave the dispatcher before
        // the manager is gone.
        tessel::Director::getInstance()->getEventDispatcher()->removeEventListener(_rendererListener);
        _rendererListener->release();
    }
    _keptSprites.clear();
    _programTable.clear();
}

GLProgram* QxProgramMgr::getProgram(const std::string& effectName) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    if (GLProgram* cached = cache->getGLProgram(effectName)) {
        return cached;
    }
    const auto entry = _programTable.find(effectName);
    TS_FAIL_IF(entry == _programTable.end(), nullptr, "shader: '%s' is not one of the game's effects",
               effectName.c_str());
    // The table holds a path without extension: the glow effect's "shader/glowfade" becomes
    // "shader/glowfade.vsh" and "shader/glowfade.fsh".
    GLProgram* program = GLProgram::createWithFilenames(entry->second + ".vsh", entry->second + ".fsh");
    // createWithFilenames has logged the file or the compiler's log.
    TS_FAIL_IF(program == nullptr, nullptr, "shader: effect '%s' has no program; its users keep their look",
               effectName.c_str());
    // A failed program never gets this far, so the next request for it tries the files again.
    cache->addGLProgram(program, effectName);
    return program;
}

GLProgramState* QxProgramMgr::getProgramState(const std::string& effectName) {
    GLProgram* program = getProgram(effectName);
    if (program == nullptr) {
        return nullptr;
    }
    GLProgramState* state = GLProgramState::create(program);
    if (state == nullptr) {
        return nullptr;
    }
    if (const char* mask = maskOf(effectName)) {
        // A missing mask is not fatal: the state is still returned, with "u_texture1" left unset.
        tessel::Texture2D* texture = tessel::Director::getInstance()->getTextureCache()->addImage(mask);
        if (texture != nullptr) {
            state->setUniformTexture("u_texture1", texture->getName());
        } else {
            tessel::log("shader: effect '%s' misses its texture '%s'", effectName.c_str(), mask);
        }
    }
    if (effectName == kShaderGlow) {
        state->setUniformVec3("colorglow", tessel::Vec3(1.0f, 1.0f, 0.0f));
    }
    return state;
}

GLProgramState* QxProgramMgr::getDefaultProgramState() {
    return GLProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderNamePositionTextureColorNoMVP);
}

void QxProgramMgr::reloadPrograms() {
    for (const auto& [effectName, prefix] : _programTable) {
        // This also builds an effect nobody has asked for yet, so a reload goes through the whole
        // table and not just the programs in use.
        GLProgram* program = getProgram(effectName);
        if (program == nullptr) {
            continue;
        }
        // The same object is emptied and filled again, not replaced, so sprites whose states point
        // at it need no new state.
        program->reset();
        if (!program->initWithFilenames(prefix + ".vsh", prefix + ".fsh")) {
            continue; // logged with the file or the compiler's log
        }
        // Uniform locations exist only in a linked program, so linking has to come before
        // updateUniforms.
        program->link();
        program->updateUniforms();
    }
}

void setNodeShaderMode(tessel::Sprite* sprite, int mode) {
    TS_FAIL_IF(sprite == nullptr, , "shader: no sprite to set shader mode %d on", mode);
    QxProgramMgr* programs = QxProgramMgr::getInstance();
    switch (mode) {
    case 0:
        // Mode 0 also undoes the blend that mode 1 sets. Mode 2 leaves the blend alone, so a
        // sprite going from 1 straight to 2 keeps the glow's blend.
        sprite->setBlendFunc({1, 0x0303});
        sprite->setGLProgramState(programs->getDefaultProgramState());
        break;
    case 1:
        // Blend and state change together, and only once the state exists; otherwise a failed
        // program would leave the old shader with the new blend.
        if (GLProgramState* state = programs->getProgramState(kShaderGlow)) {
            sprite->setBlendFunc({0x0302, 0x0303});
            sprite->setGLProgramState(state);
        }
        break;
    case 2:
        if (GLProgramState* state = programs->getProgramState(kShaderGradualAlpha)) {
            // The sweep stands at its start until something drives "time", such as an EffectAction
            // of type 2 or 3 made with keepShader.
            state->setUniformFloat("time", 0.0f);
            sprite->setGLProgramState(state);
        }
        break;
    default:
        break;
    }
}
