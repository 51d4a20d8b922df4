/*
 * Carries one coin from its burst to its payment. init takes the coin picture from the shared
 * pool, adds a shadow and starts a one-second hop; the end of the hop schedules update, which
 * steers the coin to its character frame by frame. Arriving and leaving the scene both end in pay,
 * where a flag keeps the gold from being added twice.
 */
#include "fight/DropItem.h"

#include <cmath>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Sprite.h"
#include "base/Log.h"
#include "data/GameUtils.h"
#include "data/UserData.h"
#include "fight/FightLayer.h"
#include "fight/Player.h"
#include "figures/DisplayPool.h"
#include "widgets/SoundsMgr.h"

using tessel::Vec2;

namespace {

constexpr float kBounceSeconds = 0.5f;

// The party's own positions come first, so a coin follows characters that move. Without a party
// the fixed field geometry is used, at place -1 (the start) when there is no field either.
Vec2 characterPos(int slot) {
    if (const Player* party = Player::getInstance()) {
        return party->getRolePos(slot);
    }
    const FightLayer* field = FightLayer::getInstance();
    return FightLayer::getRolePos(slot, field ? field->getPartyPos() : -1);
}

} // namespace

DropItem* DropItem::create(int kind) {
    auto* drop = new (std::nothrow) DropItem();
    if (drop && drop->init(kind)) {
        drop->autorelease();
        return drop;
    }
    delete drop;
    return nullptr;
}

DropItem::~DropItem() {
    // The coin is detached before the pool gets it, and the reference taken in init is dropped
    // last, so the pointer stays valid through both calls.
    if (_coin) {
        _coin->removeFromParentAndCleanup(true);
        DisplayPool::getInstance()->giveBack(_coin);
        _coin->release();
    }
}

int DropItem::goldOf(int kind) {
    static const int kGold[] = {100, 10, 1};
    return kind >= 0 && kind <= 2 ? kGold[kind] : 0;
}

bool DropItem::init(int kind) {
    if (!tessel::Node::init()) {
        return false;
    }
    if (kind < 0 || kind > 2) {
        tessel::log("drop: coin kind %d is not 0, 1 or 2", kind);
        return false;
    }
    _kind = kind;
    _coin = DisplayPool::getInstance()->take(DisplayPool::kFirstCoinType + kind);
    if (_coin) {
        _coin->retain(); // given back to the pool at destruction, after the tree let it go
        addChildWithZ(_coin, 1);
    }
    _shadow = tessel::Sprite::createWithSpriteFrameName("fight_item_shadow.png");
    if (_shadow) {
        _shadow->setScale(0.5f);
        addChildWithZ(_shadow, 1);
    } else {
        tessel::log("drop: frame 'fight_item_shadow.png' is not loaded");
    }
    // Chosen before the coin is placed, because setPositionXY needs the slot to find the shadow's
    // ground line.
    _targetSlot = randomInt(0, 3);

    // Rising and falling by the same h brings the coin back to its starting height, moved sideways
    // by twice dx, at most 150 points. Homing starts only after the hop, since both would
    // otherwise set the position at once.
    const float h = randomFloat(80.0f, 200.0f);
    const float dx = randomFloat(-150.0f, 150.0f) * 0.5f;
    runAction(
        tessel::Sequence::create(tessel::EaseSineOut::create(tessel::MoveBy::create(kBounceSeconds, {dx, h})),
                                 tessel::EaseSineIn::create(tessel::MoveBy::create(kBounceSeconds, {dx, -h})),
                                 tessel::CallFunc::create([this] { scheduleUpdate(); })));
    if (_coin) {
        _coin->runAction(tessel::RotateBy::create(1.0f, randomFloat(300.0f, 420.0f)));
    }
    return true;
}

Vec2 DropItem::targetPoint() const {
    return characterPos(_targetSlot) + Vec2{0.0f, 40.0f};
}

void DropItem::setPositionXY(float x, float y) {
    tessel::Node::setPositionXY(x, y);
    placeShadow();
}

void DropItem::placeShadow() {
    if (!_shadow) {
        return;
    }
    // The shadow keeps to the ground line of the character the coin flies to.
    const float groundY =
        FightLayer::getRolePos(_targetSlot,
                               FightLayer::getInstance() ? FightLayer::getInstance()->getPartyPos() : -1)
            .y;
    // The shadow is a child of the coin, so its offset has to cancel the coin's height: with the
    // ground at 420 and the coin at 500 it sits at -80.
    _shadow->setPositionXY(0.0f, groundY - getPositionY());
}

void DropItem::update(float dt) {
    const Vec2 target = targetPoint();
    const Vec2 position = getPosition();
    const Vec2 delta = target - position;
    const float distance = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    const float step = kSpeed * dt;
    // At 500 points per second a frame of 0.016 s covers 8 points. A coin closer than that has
    // arrived; stepping on would carry it past the target.
    if (distance < step) {
        pay();
        // Removal runs onExit, which calls pay a second time; _paid makes that call do nothing.
        // The object may be gone afterwards, hence the immediate return.
        removeFromParent();
        return;
    }
    setPositionVec(position + delta * (step / distance));
}

void DropItem::onExit() {
    // Taken off the running field before it arrived (the fight or the screen ended): it pays now.
    pay();
    tessel::Node::onExit();
}

void DropItem::pay() {
    if (_paid || _kind < 0) {
        return;
    }
    _paid = true;
    if (UserData* save = UserData::getInstance()) {
        save->addGold(goldOf(_kind));
    }
    playEffectFile("jinbi.ogg", false);
}
