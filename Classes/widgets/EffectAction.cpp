/*
 * Plays a shader effect as an interval action: startWithTarget puts a program state on the sprite,
 * then update feeds the "time" uniform of whatever state the sprite holds at that moment. A state
 * swapped in while the action runs is therefore driven too.
 */
#include "widgets/EffectAction.h"

#include <new>

#include "2d/Sprite.h"
#include "base/Log.h"
#include "renderer/GLProgramState.h"
#include "widgets/QxProgramMgr.h"

EffectAction* EffectAction::create(int type, bool keepShader, float durationSeconds) {
    auto* action = new (std::nothrow) EffectAction();
    if (action == nullptr || !action->init(type, keepShader, durationSeconds)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool EffectAction::init(int type, bool keepShader, float durationSeconds) {
    _type = type;
    _keepShader = keepShader;
    return initWithDuration(durationSeconds);
}

void EffectAction::startWithTarget(tessel::Node* target) {
    // The cast leaves null for another class of node, and update tests for that before it writes.
    _sprite = dynamic_cast<tessel::Sprite*>(target);
    ActionInterval::startWithTarget(target);
    TS_FAIL_IF(_sprite == nullptr, , "effectaction: the target of effect %d is not a sprite", _type);
    if (_keepShader) {
        return;
    }
    QxProgramMgr* programs = QxProgramMgr::getInstance();
    tessel::GLProgramState* state = nullptr;
    switch (_type) {
    case 0:
        state = programs->getProgramState(kShaderGradualDisshow);
        break;
    case 1:
        state = programs->getProgramState(kShaderGradualShow);
        break;
    // Both types share one program; they differ only in the direction update gives to "time".
    case 2:
    case 3:
        state = programs->getProgramState(kShaderGradualAlpha);
        if (state != nullptr) {
            state->setUniformFloat("time", 0.0f);
        }
        break;
    case 4:
        state = programs->getDefaultProgramState();
        break;
    default:
        break;
    }
    // Without a state (an unknown type, or a program that failed) the sprite keeps its look.
    if (state != nullptr) {
        _sprite->setGLProgramState(state);
    }
}

void EffectAction::update(float time) {
    // Type 4 is left out because the normal look has no sweep to drive.
    if (_sprite == nullptr || _type < 0 || _type > 3) {
        return;
    }
    if (tessel::GLProgramState* state = _sprite->getGLProgramState()) {
        // A quarter of the way through, type 2 writes 0.75 and types 0, 1 and 3 write 0.25.
        state->setUniformFloat("time", _type == 2 ? 1.0f - time : time);
    }
}
