/*
 * Flies a missile from the board to its target and applies its effect on landing. init() refuses a
 * type without a frame name, update() aims afresh on each frame, and arrive() runs once the time
 * is up, just before the node leaves. The target may therefore move, or the first monster change,
 * during the flight.
 */
#include "fight/FlyWeak.h"

#include <algorithm>

#include "2d/ActionInterval.h"
#include "2d/Sprite.h"
#include "base/Log.h"
#include "fight/FightLayer.h"
#include "fight/Monster.h"
#include "fight/Player.h"

using tessel::Vec2;

FlyWeak* FlyWeak::create(int type, int slot, float value) {
    auto* missile = new (std::nothrow) FlyWeak();
    if (missile && missile->init(type, slot, value)) {
        missile->autorelease();
        return missile;
    }
    delete missile;
    return nullptr;
}

const char* FlyWeak::frameOf(int type) {
    static const char* const kFrames[] = {"fire_0.png", "zd_d01.png", "tubiao_d3/ldbj_1.png",
                                          "tubiao_d3/hfzx_1.png"};
    return type >= 0 && type <= 3 ? kFrames[type] : nullptr;
}

bool FlyWeak::init(int type, int slot, float value) {
    if (!tessel::Node::init()) {
        return false;
    }
    const char* frame = frameOf(type);
    if (!frame) {
        tessel::log("missile: type %d is not 0..3", type);
        return false;
    }
    _type = type;
    _slot = slot;
    _value = static_cast<int>(value);
    _sprite = tessel::Sprite::createWithSpriteFrameName(frame);
    if (_sprite) {
        addChild(_sprite);
        _sprite->runAction(tessel::FadeOut::create(kFlightSeconds));
    } else {
        tessel::log("missile: frame '%s' is not loaded; it flies unseen", frame);
    }
    scheduleUpdate();
    return true;
}

void FlyWeak::update(float dt) {
    if (_timeLeft <= 0.0f) {
        arrive();
        removeFromParent();
        return;
    }
    FightLayer* field = FightLayer::getInstance();
    Vec2 target;
    if (_type == 3) {
        if (!field || field->getMonsters().empty()) {
            // With no monster left to heal, the missile leaves at once and arrive() is not called.
            removeFromParent();
            return;
        }
        target = field->getMonsters().at(0)->getPosition();
    } else {
        const Player* party = Player::getInstance();
        const Vec2 character = party ? party->getRolePos(_slot)
                                     : FightLayer::getRolePos(_slot, field ? field->getPartyPos() : -1);
        target = character + Vec2{0.0f, 50.0f};
    }
    // The cap stops a long frame from overshooting: 0.5 s with 0.1 s left gives 1, which is
    // exactly the target.
    const float share = std::min(1.0f, dt / _timeLeft);
    setPositionVec(getPosition() + (target - getPosition()) * share);
    _timeLeft -= dt;
}

void FlyWeak::arrive() {
    if (_type == 3) {
        FightLayer* field = FightLayer::getInstance();
        // Asked again, since the field may have emptied after the last move.
        if (field && !field->getMonsters().empty()) {
            field->getMonsters().at(0)->heal(static_cast<float>(_value));
        }
        return;
    }
    Player* party = Player::getInstance();
    if (!party) {
        return;
    }
    // The board sends the bomb and the lightning to all four slots: their damage counts once.
    if (_type == 0 || _slot == 0) {
        party->hurtDirect(static_cast<float>(_value));
    }
    // Unlike the damage, the effect plays for each missile that lands, so four bombs show four
    // effects but hurt once.
    party->playBuffOnRoles(_type == 2 ? "buff_2" : "buff_0", _slot, 1);
}
