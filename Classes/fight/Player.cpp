#include "fight/Player.h"

#include "fight/FightLayer.h"

namespace {

Player* s_instance = nullptr;

} // namespace

Player::Player() {
    s_instance = this;
}

Player::~Player() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

Player* Player::create() {
    auto* player = new (std::nothrow) Player();
    if (player && player->init()) {
        player->autorelease();
        return player;
    }
    delete player;
    return nullptr;
}

Player* Player::getInstance() {
    return s_instance;
}

bool Player::init() {
    return tessel::Node::init();
}

void Player::resetStats() {
    _dead = false;
    _rebornPending = false;
}

void Player::placeRoles(const tessel::Vec2&) {}

bool Player::allIdle() const {
    return true;
}

void Player::allStand() {}

void Player::moveToPos(int, float, float, float) {}

void Player::moveToOutsidePos(int, float, float, float) {}

void Player::clearBuffs() {}

tessel::Vec2 Player::getRolePos(int slot) const {
    const FightLayer* field = FightLayer::getInstance();
    return FightLayer::getRolePos(slot, field ? field->getPartyPos() : -1);
}

int Player::getRoleIdByEle(int colour) const {
    return colour >= 0 && colour <= 3 ? colour : -1;
}

void Player::doHurtByMonster(int, float, int) {}

void Player::hurtDirect(float) {}

void Player::playBuffOnRoles(const std::string&, int, int) {}
