#include "fight/Player.h"

#include "fight/FightLayer.h"
#include "fight/Role.h"

namespace {

Player* s_instance = nullptr;

} // namespace

Player::Player() {
    s_instance = this;
}

Player::~Player() {
    for (Role* role : _roles) {
        if (role) {
            role->release();
        }
    }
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
    return colour >= 0 && colour < 4 ? _teamRoleIds[size_t(colour)] : -1;
}

Role* Player::getRole(int slot) const {
    return slot >= 0 && slot < 4 ? _roles[size_t(slot)] : nullptr;
}

void Player::setTeamRole(int slot, int roleId, Role* role) {
    if (slot < 0 || slot >= 4) {
        return;
    }
    if (role) {
        role->retain();
    }
    if (_roles[size_t(slot)]) {
        _roles[size_t(slot)]->release();
    }
    _roles[size_t(slot)] = role;
    _teamRoleIds[size_t(slot)] = roleId;
}

void Player::doHurtByMonster(int, float, int) {}

void Player::hurtDirect(float) {}

void Player::playBuffOnRoles(const std::string&, int, int) {}
