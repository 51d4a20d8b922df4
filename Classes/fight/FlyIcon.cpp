/*
 * Carries a weapon icon borrowed from the sprite pool to a character of the party. init() picks
 * the icon and starts its fade, update() steers the node toward the character's present place, and
 * the destructor hands the icon back. Without a fitting icon the node still flies and removes
 * itself.
 */
#include "fight/FlyIcon.h"

#include <algorithm>

#include "2d/ActionInterval.h"
#include "fight/FightLayer.h"
#include "fight/Player.h"
#include "figures/DisplayPool.h"

using tessel::Vec2;

FlyIcon* FlyIcon::create(int colour, int level) {
    auto* icon = new (std::nothrow) FlyIcon();
    if (icon && icon->init(colour, level)) {
        icon->autorelease();
        return icon;
    }
    delete icon;
    return nullptr;
}

FlyIcon::~FlyIcon() {
    if (_icon) {
        // Leaves its parent before the pool gets it, and is released last so that the pointer
        // stays valid through giveBack().
        _icon->removeFromParentAndCleanup(true);
        DisplayPool::getInstance()->giveBack(_icon);
        _icon->release();
    }
}

bool FlyIcon::init(int colour, int level) {
    if (!tessel::Node::init()) {
        return false;
    }
    _colour = colour;
    _level = level;
    const Player* party = Player::getInstance();
    const int roleId = party ? party->getRoleIdByEle(colour) : (colour >= 0 && colour <= 3 ? colour : -1);
    if (roleId >= 0 && level >= 0 && level <= 2) {
        // Three pool types per role, one for each level: role 2 at level 1 is the first type plus
        // 7.
        _icon = DisplayPool::getInstance()->take(DisplayPool::kFirstWeaponIconType + 3 * roleId + level);
    }
    if (_icon) {
        _icon->retain(); // given back to the pool at destruction
        _icon->setOpacity(255);
        addChild(_icon);
        _icon->runAction(tessel::FadeOut::create(kFlightSeconds));
    }
    scheduleUpdate();
    return true;
}

void FlyIcon::update(float dt) {
    // Tested before the move, so the divisor below stays above zero.
    if (_timeLeft <= 0.0f) {
        removeFromParent();
        return;
    }
    const Player* party = Player::getInstance();
    const FightLayer* field = FightLayer::getInstance();
    const Vec2 character = party ? party->getRolePos(_colour)
                                 : FightLayer::getRolePos(_colour, field ? field->getPartyPos() : -1);
    const Vec2 target = character + Vec2{0.0f, 40.0f};
    // The share of the way left that this frame covers: it arrives as the time runs out.
    const float share = std::min(1.0f, dt / _timeLeft);
    // With 0.4 s left and a 0.1 s frame it covers a quarter of the way, then a third of the rest:
    // an even speed toward a still target.
    setPositionVec(getPosition() + (target - getPosition()) * share);
    _timeLeft -= dt;
}
