/*
 * Holds the party of four for a fight: its roles, pooled hit points and shield, buffs with their
 * tags, walks, death and revival. resetTeam turns the saved roster into four slots, keeps or
 * creates the role of each, then resets the stats and sends the party walking. Matches go to the
 * roles' job queues, while monster hits come in through doHurtByMonster, which tries the guard
 * first, then the shield and hit points, and may end in onDead. Changes of hit points or shield
 * are pushed to the level's bars if a level is listening. Roles, buff tags and the guard figure
 * are retained here, so whatever drops one must release it as well as take it off its parent.
 */
#include "fight/Player.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/Log.h"
#include "board/BoardSnapshot.h"
#include "board/CrushLayer.h"
#include "board/EleIcon.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "data/SkillEquipMgr.h"
#include "data/TeamRosterMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "fight/FightLayer.h"
#include "fight/FightListener.h"
#include "fight/FightMode.h"
#include "fight/FightSceneListener.h"
#include "fight/RoleHap.h"
#include "fight/RoleMio.h"
#include "fight/RoleRuk.h"
#include "fight/RoleSil.h"
#include "fight/RoleTor.h"
#include "figures/GameArmtr.h"
#include "ground/ScreenLayout.h"
#include "widgets/RoundTag.h"

using tessel::log;
using tessel::Vec2;

namespace {

Player* s_instance = nullptr;

// Roster state that resetTeam takes as being in the team; a role in another state gets no slot.
constexpr int kInTeam = 2;
// Marks the walk actions so that walkTo can stop an unfinished walk without touching a role's
// other actions.
constexpr unsigned int kMoveFlags = 9999;
constexpr int kTagZ = 3;
constexpr float kSettleSeconds = 0.5f;
constexpr float kGuardScale = 0.8f;
constexpr float kTagRemoveSeconds = 0.4f;
constexpr float kGuardRingSeconds = 0.5f;
// Growth time of the beam. The same time is handed to the board's hit or upgrade when there is a
// beam, and 0 when there is none.
constexpr float kBeamSeconds = 0.3f;
// Bounds the random search for upgradable cells, so a board with few or no fitting elements cannot
// keep upgradeRandomIcons looping.
constexpr int kUpgradeTries = 30;
constexpr int kBeamZ = 2;
const std::string kGuardName = "skill_38";

// Slot order of the drawing: slot 1 on top, slot 2 at the back.
constexpr int kAddOrder[] = {2, 0, 3, 1};

// A maximum of 0, as with an empty team, gives 0 percent instead of a division by zero.
float percentOf(float value, float maximum) {
    return maximum > 0.0f ? value * 100.0f / maximum : 0.0f;
}

// Gives -1 while there is no fight field; callers hand that on as a position index.
int partyPos() {
    const FightLayer* field = FightLayer::getInstance();
    return field ? field->getPartyPos() : -1;
}

float roleBaseY() {
    return ScreenLayout::current().roleBaseY;
}

float boardAreaHeight() {
    return ScreenLayout::current().boardAreaHeight;
}

} // namespace

Player::Player() {
    // The newest party becomes the shared instance, replacing an earlier one that may still be
    // alive.
    s_instance = this;
}

Player::~Player() {
    // Each tag is taken off the level's node and then released, since setBuff, startGuard and
    // addReviveCharge retained it on top of the parent's own reference.
    for (Buff& buff : _buffs) {
        if (buff.tag) {
            buff.tag->removeFromParent();
            buff.tag->release();
            buff.tag = nullptr;
        }
    }
    if (_guardArmature) {
        _guardArmature->removeFromParent();
        _guardArmature->release();
    }
    for (Role* role : _roles) {
        dropRole(role);
    }
    // A newer party may already have registered itself; the pointer is cleared only if it still
    // names this one.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void Player::dropRole(Role* role) {
    if (!role) {
        return;
    }
    // A role no fight field holds still owns its walk and its update: stop them, or they keep it alive.
    if (!role->getParent()) {
        role->cleanup();
    }
    // Gives back the reference taken in resetTeam or setTeamRole. A role still on the field lives
    // on through its parent, so callers that want it gone remove it from there first.
    role->release();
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
    if (!tessel::Node::init()) {
        return false;
    }
    resetTeam();
    return true;
}

// --- Team and fight set-up
// ----------------------------------------------------------------------------------

Role* Player::createRole(int roleId) {
    // An id outside 0 to 4 gives null, and resetTeam then leaves that slot without a role.
    switch (roleId) {
    case 0:
        return RoleHap::create(roleId);
    case 1:
        return RoleTor::create(roleId);
    case 2:
        return RoleSil::create(roleId);
    case 3:
        return RoleRuk::create(roleId);
    case 4:
        return RoleMio::create(roleId);
    default:
        return nullptr;
    }
}

void Player::resetTeam() {
    TeamRosterMgr* roster = TeamRosterMgr::getInstance();
    // The slot assignment below is built for four team members, so a roster of another size is
    // repaired before it is read.
    if (roster->getTeamCount() != 4) {
        log("party: the saved team holds %d characters; it is brought to four", roster->getTeamCount());
        roster->fixTeam();
    }
    std::array<int, 4> ids{-1, -1, -1, -1};
    int freeSlot = -1;
    // Roles 0 to 3 take the slot of their own number, and role 4 fills the slot of the one left
    // out. With 0, 1, 3 and 4 in the team, freeSlot is 2 and the ids become 0, 1, 4, 3.
    for (int id = 0; id < 4; ++id) {
        if (roster->getRoleState(id) == kInTeam) {
            ids[size_t(id)] = id;
        } else {
            freeSlot = id;
        }
    }
    if (roster->getRoleState(4) == kInTeam && freeSlot >= 0) {
        ids[size_t(freeSlot)] = 4;
    }
    _teamRoleIds = ids;

    std::array<Role*, 4> roles{};
    for (size_t slot = 0; slot < 4; ++slot) {
        Role* kept = nullptr;
        // A role already in the party is moved to its new slot with its reference, so it is
        // neither created nor retained again. Clearing the old entry keeps the loop below from
        // dropping it.
        for (Role*& old : _roles) {
            if (old && old->getRoleId() == ids[slot]) {
                kept = old;
                old = nullptr;
                break;
            }
        }
        if (!kept && ids[slot] >= 0) {
            kept = createRole(ids[slot]);
            if (kept) {
                kept->retain();
            }
        }
        roles[slot] = kept;
    }
    // What is left in the old array is no longer in the team and is let go.
    for (Role*& old : _roles) {
        if (old) {
            old->removeFromParent();
            dropRole(old);
            old = nullptr;
        }
    }
    _roles = roles;
    // Kept roles leave their parent too, so that adding them again in kAddOrder settles the
    // drawing order for the whole party.
    for (Role* role : _roles) {
        if (role) {
            role->removeFromParent();
        }
    }

    // Without a fight field the team is still built, with its roles left parentless; dropRole has
    // a case for that.
    FightLayer* field = FightLayer::getInstance();
    if (field) {
        field->setPositionXY(0.0f, 0.0f);
    }
    for (int slot : kAddOrder) {
        Role* role = _roles[size_t(slot)];
        if (!role) {
            continue;
        }
        role->setTeamSlot(slot);
        if (field) {
            field->addChild(role);
        }
        role->scheduleUpdate();
    }
    for (Role* role : _roles) {
        if (!role) {
            continue;
        }
        if (const EquipParam* weapon = WeaponMgr::getInstance()->getEquippedWeapon(role->getRoleId())) {
            role->setWeaponSkin(weapon->id);
        }
    }
    resetStats();
    // The roles are set at their start points first, because the walk that follows moves them from
    // wherever they stand.
    placeRoles({68.0f, roleBaseY()});
    moveToOutsidePos(-1, 0.0f, 0.5f, 0.2f);
}

void Player::resetStats() {
    _maxHp = 0.0f;
    _maxDef = 0.0f;
    _defValue = 0.0f;
    // Slots without a role keep -1 for all three skills.
    _skillIds.fill(-1);
    ParamMgr* params = ParamMgr::getInstance();
    UserData* save = UserData::getInstance();
    for (size_t slot = 0; slot < 4; ++slot) {
        const int roleId = _teamRoleIds[slot];
        _roleAttrs[slot] = PlayerLvAttr{};
        if (roleId < 0) {
            continue;
        }
        const int level = save ? save->getPlayerLv(roleId) : 1;
        if (const PlayerLvAttr* record = params->getPlayerLvAttr(roleId, level)) {
            // The record is copied, so the weapon bonuses added below change this party's figures
            // and not the shared table.
            _roleAttrs[slot] = *record;
        } else {
            log("party: no level record for role id %d at level %d; its attributes are 0", roleId, level);
        }
        PlayerLvAttr& attr = _roleAttrs[slot];
        _maxHp += float(attr.hp);
        _maxDef += float(attr.dp);
        const EquipParam* weapon = WeaponMgr::getInstance()->getEquippedWeapon(roleId);
        // Index of the weapon in the save's bonus table, counted from the first weapon id; -1
        // without a weapon. The range check below keeps an id outside the table from being used as
        // an index.
        const int place = weapon ? weapon->id - WeaponMgr::kFirstWeaponId : -1;
        if (save && place >= 0 && place < WeaponMgr::kWeapons) {
            const SaveQuad& bonus = save->current().weaponAttack[place];
            attr.attack += bonus[0];
            attr.def += bonus[1];
            attr.defAdd += bonus[2];
            attr.hpAdd += bonus[3];
        }
        // Summed after the weapon bonus, so a role with def 10 and a bonus of 3 adds 13. The hit
        // point and shield maxima above come from the level record alone.
        _defValue += float(attr.def);
        for (int position = 0; position < 3; ++position) {
            // Three skills per slot in one flat array: slot 2, position 1 is entry 7. getSkillId
            // reads it with the same formula.
            _skillIds[slot * 3 + size_t(position)] =
                SkillEquipMgr::getInstance()->getEquippedSkillOfGroup(roleId, position);
        }
        if (Role* role = _roles[slot]) {
            role->resetForFight();
        }
    }
    // The fight starts with full hit points and shield, and the count of boss revivals starts
    // over. Buffs are not touched here; clearBuffs does that.
    _hp = _maxHp;
    _def = _maxDef;
    _dead = false;
    _rebornPending = false;
    _bossReborns = 0;
    updateDefBar();
    updateHpBar();
}

// Recomputes both maxima from the roles' current levels and refills them. Attributes, the summed
// defence, skills and death flags stay as resetStats left them.
void Player::refreshStats() {
    ParamMgr* params = ParamMgr::getInstance();
    UserData* save = UserData::getInstance();
    _maxHp = 0.0f;
    _maxDef = 0.0f;
    for (int roleId : _teamRoleIds) {
        if (roleId < 0) {
            continue;
        }
        if (const PlayerLvAttr* record =
                params->getPlayerLvAttr(roleId, save ? save->getPlayerLv(roleId) : 1)) {
            _maxHp += float(record->hp);
            _maxDef += float(record->dp);
        }
    }
    _hp = _maxHp;
    _def = _maxDef;
    updateHpBar();
    updateDefBar();
}

void Player::placeRoles(const Vec2& point) {
    for (int slot = 0; slot < 4; ++slot) {
        if (Role* role = _roles[size_t(slot)]) {
            role->setPositionVec(point + FightLayer::getRoleOffset(slot));
        }
    }
}

void Player::setRoleWeapon(int roleId, int weaponId) {
    const int slot = getTeamSlot(roleId);
    if (Role* role = getRole(slot)) {
        role->setWeaponSkin(weaponId);
    }
}

int Player::getTeamSlot(int roleId) const {
    // A role id below 0 matches nothing, otherwise asking for -1 would find an empty slot.
    for (size_t slot = 0; slot < 4; ++slot) {
        if (roleId >= 0 && _teamRoleIds[slot] == roleId) {
            return int(slot);
        }
    }
    return -1;
}

const PlayerLvAttr* Player::getRoleAttr(int roleId) const {
    const int slot = getTeamSlot(roleId);
    // Points into the party's own array: resetStats rewrites the contents, so a caller holding the
    // pointer sees the new values.
    return slot >= 0 ? &_roleAttrs[size_t(slot)] : nullptr;
}

int Player::getSkillId(int roleId, int position) const {
    const int slot = getTeamSlot(roleId);
    if (slot < 0 || position < 0 || position > 2) {
        return -1;
    }
    return _skillIds[size_t(slot * 3 + position)];
}

Role* Player::getRole(int slot) const {
    return slot >= 0 && slot < 4 ? _roles[size_t(slot)] : nullptr;
}

Vec2 Player::getRolePos(int slot) const {
    if (const Role* role = getRole(slot)) {
        return role->getPosition();
    }
    // An empty slot answers with its formation point at the party's current position, so damage
    // numbers still have a place to appear.
    return FightLayer::getRolePos(slot, partyPos());
}

int Player::getRoleIdByEle(int colour) const {
    // Colours 0 to 3 are slot numbers too; a colour outside that range belongs to no single role
    // and gives -1.
    if (colour < 0 || colour > 3) {
        return -1;
    }
    // Until a team is built a colour stands for the character of its own number.
    const int roleId = _teamRoleIds[size_t(colour)];
    return roleId >= 0 ? roleId : colour;
}

void Player::setTeamRole(int slot, int roleId, Role* role) {
    if (slot < 0 || slot >= 4) {
        return;
    }
    // The new role is retained before the old one is dropped, so passing the role that already
    // holds the slot does not free it.
    if (role) {
        role->retain();
        role->setTeamSlot(slot);
    }
    dropRole(_roles[size_t(slot)]);
    _roles[size_t(slot)] = role;
    _teamRoleIds[size_t(slot)] = roleId;
}

// --- Attacks
// ----------------------------------------------------------------------------------------------------

void Player::addAttack(const MatchRecord& match) {
    // A match of this kind brings no attack.
    if (match.kind == kLockedMatch) {
        return;
    }
    // Element 4 gives every role the same job; the other elements go to the role in the slot of
    // that number.
    if (match.element == 4) {
        for (Role* role : _roles) {
            if (role) {
                role->addAttackJob(match);
            }
        }
        return;
    }
    if (Role* role = getRole(match.element)) {
        role->addAttackJob(match);
    }
}

bool Player::allReady() const {
    // An empty slot counts as ready here and as idle in allIdle, so a short party does not block
    // the fight.
    return std::all_of(_roles.begin(), _roles.end(),
                       [](const Role* role) { return !role || role->isJobQueueEmpty(); });
}

bool Player::allIdle() const {
    return std::all_of(_roles.begin(), _roles.end(),
                       [](const Role* role) { return !role || role->isIdle(); });
}

void Player::allWalk() {
    for (Role* role : _roles) {
        if (role) {
            role->playWalk();
        }
    }
}

void Player::allStand() {
    for (Role* role : _roles) {
        if (role) {
            role->playStand();
        }
    }
}

// --- Moves
// ------------------------------------------------------------------------------------------------------

void Player::moveToPos(int posIndex, float, float durationSeconds, float spreadSeconds) {
    walkTo(posIndex, durationSeconds, spreadSeconds);
}

void Player::moveToOutsidePos(int posIndex, float, float durationSeconds, float spreadSeconds) {
    // The unnamed second argument takes no part, and moveToPos ends in the same walk.
    walkTo(posIndex, durationSeconds, spreadSeconds);
}

// Walks the party to a formation position, one role after the other. With a spread of 0.3 seconds
// slots 0 to 3 set off at 0, 0.1, 0.2 and 0.3, so the last one arrives after the duration plus the
// spread.
void Player::walkTo(int posIndex, float durationSeconds, float spreadSeconds) {
    float delay = 0.0f;
    for (int slot = 0; slot < 4; ++slot) {
        Role* role = _roles[size_t(slot)];
        if (role) {
            // An earlier walk is stopped first, or two moves would pull at the same role and the
            // older one's end would switch it to standing midway.
            role->stopActionsByFlags(kMoveFlags);
            auto* move = tessel::Sequence::create(
                tessel::DelayTime::create(delay), tessel::CallFunc::create([role] { role->playWalk(); }),
                tessel::MoveTo::create(durationSeconds, FightLayer::getRolePos(slot, posIndex)),
                tessel::CallFunc::create([role] { role->playStand(); }), nullptr);
            move->setFlags(kMoveFlags);
            role->runAction(move);
        }
        // Grows for an empty slot as well, so the others keep their own start times.
        delay += spreadSeconds / 3.0f;
    }
    if (_guardArmature) {
        // The guard figure does not walk along: it is hidden, waits until the last role has
        // arrived, jumps to the party's position at that moment and shows again.
        _guardArmature->setVisible(false);
        GameArmtr* guard = _guardArmature;
        _guardArmature->runAction(tessel::Sequence::create(
            tessel::DelayTime::create(durationSeconds + spreadSeconds), tessel::CallFunc::create([guard] {
                guard->setPositionVec(FightLayer::getPlayerBasePos(partyPos()));
            }),
            tessel::Show::create(), nullptr));
    }
}

void Player::moveToSettlePos(bool win) {
    FightLayer* field = FightLayer::getInstance();
    for (int slot = 0; slot < 4; ++slot) {
        Role* role = _roles[size_t(slot)];
        if (!role) {
            continue;
        }
        // Screen points spread over the width with slot 0 on the right: slot 3 stands at x 81 and
        // slot 0 at about 559. They are converted because the roles are children of the field,
        // which may have been scrolled.
        const Vec2 screen{81.0f + 159.33333f * float(3 - slot), roleBaseY()};
        const Vec2 goal = field ? field->convertToNodeSpace(screen) : screen;
        role->playWalk();
        role->runAction(tessel::Sequence::create(
            tessel::MoveTo::create(kSettleSeconds, goal),
            tessel::CallFunc::create([role, win] { win ? role->playWin() : role->playStand(); })));
    }
}

// --- Hit points, shield and damage
// ---------------------------------------------------------------------------

void Player::updateHpBar() const {
    if (FightListener* level = FightLayer::currentListener()) {
        level->setHp(_hp, percentOf(_hp, _maxHp));
    }
}

void Player::updateDefBar() const {
    if (FightListener* level = FightLayer::currentListener()) {
        level->setDef(_def, percentOf(_def, _maxDef), _maxDef);
    }
}

void Player::showDamageAt(int slot, int kind, float value) const {
    if (FightLayer* field = FightLayer::getInstance()) {
        field->showDamageNum(kind, getRolePos(slot), value);
    }
}

void Player::doHurtByMonster(int, float damage, int) {
    const FightLayer* field = FightLayer::getInstance();
    // Hits that land after the party's death or after the fight is decided have no effect, so
    // onDead cannot run twice for one death.
    if (_dead || !field || field->getResult() != FightLayer::kResultRunning) {
        return;
    }
    Buff& guard = _buffs[kBuffDef];
    // An active guard swallows the whole hit, whatever its size, and pays with one round; neither
    // the shield nor the hit points change.
    if (guard.kind == kGuardKind && guard.rounds >= 1) {
        if (_guardArmature) {
            GameArmtr* figure = _guardArmature;
            figure->playAnimation("hit");
            figure->runAction(tessel::Sequence::create(
                tessel::DelayTime::create(kGuardRingSeconds),
                tessel::CallFunc::create([figure] { figure->playAnimation(kGuardName); })));
        }
        decBuff(kBuffDef);
        return;
    }
    float hpDamage = damage;
    if (_def > 0.0f) {
        // While the shield holds, the summed defence lowers the loss of hit points, but at least 5
        // go. With a defence of 30, a hit of 50 costs 20 and a hit of 20 costs 5.
        hpDamage = std::max(5.0f, damage - _defValue);
        // The shield figure shows only while the shield is full, so the first damage to a full
        // shield hides it; addDef shows it again.
        if (damage > 0.0f && _def == _maxDef) {
            if (FightListener* level = FightLayer::currentListener()) {
                if (tessel::Node* shield = level->getShieldArmature()) {
                    shield->setVisible(false);
                }
            }
        }
        // The shield loses the full damage, not the reduced one. If that is more than it has left,
        // it ends at 0 through the clamp below and the rest is not carried over to the hit points.
        _def -= damage;
        _hp -= hpDamage;
    } else {
        _hp -= damage;
    }
    // In the defence stance the role in slot 1 takes the blow, with an effect for role 4 or role
    // 1; otherwise the front role in slot 0 shows the hit.
    if (_defending) {
        if (Role* defender = getRole(1)) {
            defender->playDef();
            if (defender->getRoleId() == 4) {
                defender->playHitEffect("hit4");
            } else if (defender->getRoleId() == 1) {
                defender->playHitEffect("hit1");
            }
        }
    } else if (Role* front = getRole(0)) {
        front->playHitEffect("hit2");
    }
    _hp = std::max(0.0f, _hp);
    _def = std::max(0.0f, _def);
    showDamageAt(0, 0, -hpDamage);
    updateHpBar();
    updateDefBar();
    // Checked after the bars are updated, so a revival in onDead starts from 0 and its own bar
    // updates come last.
    if (_hp <= 0.0f) {
        onDead();
    }
}

// Damage that goes past guard, shield and defence straight to the hit points, under the same
// conditions as a monster's hit.
void Player::hurtDirect(float damage) {
    const FightLayer* field = FightLayer::getInstance();
    if (_dead || !field || field->getResult() != FightLayer::kResultRunning) {
        return;
    }
    _hp = std::max(0.0f, _hp - damage);
    showDamageAt(0, 0, -damage);
    updateHpBar();
    if (_hp <= 0.0f) {
        onDead();
    }
}

void Player::addHp(int slot, float amount) {
    // The gain stops at the maximum, but the number shown is the full amount: 90 of 100 plus 30
    // gives 100 and shows 30.
    _hp = std::min(_maxHp, _hp + amount);
    if (FightListener* level = FightLayer::currentListener()) {
        level->pulseBarIcon(0);
    }
    showDamageAt(slot, 0, amount);
    updateHpBar();
}

void Player::addDef(float amount) {
    const float before = _def;
    const float after = std::clamp(_def + amount, 0.0f, std::max(0.0f, _maxDef));
    FightListener* level = FightLayer::currentListener();
    tessel::Node* shield = level ? level->getShieldArmature() : nullptr;
    // The shield figure is switched only when the value reaches or leaves the maximum, so a gain
    // on an already full shield changes nothing. A negative amount lowers the shield without a
    // number or an icon pulse.
    if (shield && before < _maxDef && before + amount >= _maxDef) {
        shield->setVisible(true);
    } else if (shield && before >= _maxDef && before + amount < _maxDef) {
        shield->setVisible(false);
    }
    _def = after;
    if (amount > 0.0f) {
        if (level) {
            level->pulseBarIcon(1);
        }
        showDamageAt(1, 2, amount);
    }
    updateDefBar();
}

void Player::addDefFromRole(const Role* role) {
    if (role) {
        addDef(role->getAmount());
    }
}

// --- Buffs
// ------------------------------------------------------------------------------------------------------

void Player::setBuff(int kind, int rounds, float value) {
    if (kind < 0 || kind >= kBuffCount) {
        return;
    }
    Buff& buff = _buffs[size_t(kind)];
    // Only a longer buff replaces the running one, and its value comes with it. With 3 rounds
    // left, a new buff of 2 rounds is ignored however strong it is, while one of 5 rounds takes
    // over both.
    if (buff.rounds < rounds) {
        buff.rounds = rounds;
        buff.value = value;
    }
    if (!buff.tag) {
        FightListener* level = FightLayer::currentListener();
        // The tag needs a level to sit on. tickBuffs and getAttBuff look at the tag to tell
        // whether a buff runs, so one without a tag has no effect there.
        buff.tag = level ? RoundTag::createPlayerTag(buff.rounds, kind) : nullptr;
        if (buff.tag) {
            buff.tag->retain();
            level->getTagParent()->addChildWithZ(buff.tag, kTagZ);
            repositionTags();
        }
    }
    if (buff.tag) {
        buff.tag->setRound(buff.rounds);
    }
}

void Player::startGuard(const Role* role) {
    if (!role || !role->getSkill() || role->getSkill()->mark != kGuardKind) {
        return;
    }
    Buff& guard = _buffs[kBuffDef];
    // Unlike in setBuff, the rounds are overwritten even when more were left.
    guard.rounds = role->getRounds();
    guard.kind = kGuardKind;
    if (!guard.tag) {
        FightListener* level = FightLayer::currentListener();
        guard.tag = level ? RoundTag::createPlayerTag(guard.rounds, kBuffDef) : nullptr;
        if (guard.tag) {
            guard.tag->retain();
            level->getTagParent()->addChildWithZ(guard.tag, kTagZ);
            repositionTags();
        }
    }
    FightLayer* field = FightLayer::getInstance();
    // A guard figure already standing is kept, so renewing the guard changes only its rounds.
    if (!_guardArmature && field) {
        _guardArmature = GameArmtr::createSkill(kGuardName);
        if (_guardArmature) {
            _guardArmature->retain();
            _guardArmature->setScale(kGuardScale);
            _guardArmature->playAnimation(kGuardName);
            _guardArmature->setPositionVec(FightLayer::getPlayerBasePos(field->getPartyPos()));
            field->addChild(_guardArmature);
        }
    }
    if (guard.tag) {
        guard.tag->setRound(guard.rounds);
    }
}

void Player::addReviveCharge(int skillId) {
    if (skillId != kReviveSkillId) {
        return;
    }
    Buff& relive = _buffs[kBuffRelive];
    // At most two revivals can be stored; a further one only shows the message.
    if (relive.rounds >= 2) {
        showMessageBox("relive_tip_0");
        return;
    }
    relive.rounds += 1;
    relive.kind = kReviveSkillId;
    if (!relive.tag) {
        FightListener* level = FightLayer::currentListener();
        relive.tag = level ? RoundTag::createPlayerTag(relive.rounds, kBuffRelive) : nullptr;
        if (relive.tag) {
            relive.tag->retain();
            level->getTagParent()->addChildWithZ(relive.tag, kTagZ);
            repositionTags();
        }
    }
    if (relive.tag) {
        relive.tag->setRound(relive.rounds);
    }
}

float Player::getAttBuff() const {
    const Buff& buff = _buffs[kBuffAtt];
    return buff.tag && buff.rounds > 0 ? buff.value : 0.0f;
}

void Player::removeTag(int kind, float delaySeconds) {
    Buff& buff = _buffs[size_t(kind)];
    if (!buff.tag) {
        return;
    }
    // The tag may stay on screen for a moment after the buff has ended. The party's reference is
    // given up at once, and the parent keeps the tag alive until its action removes it.
    if (delaySeconds > 0.0f && buff.tag->getParent()) {
        buff.tag->runAction(
            tessel::Sequence::create(tessel::DelayTime::create(delaySeconds), tessel::RemoveSelf::create()));
    } else {
        buff.tag->removeFromParent();
    }
    buff.tag->release();
    buff.tag = nullptr;
}

// Takes one round off and returns true only when this call ended the buff. A kind out of range or
// a buff with no rounds left gives false, so callers can use the result to decide whether the tags
// need moving.
bool Player::decBuff(int kind) {
    if (kind < 0 || kind >= kBuffCount) {
        return false;
    }
    Buff& buff = _buffs[size_t(kind)];
    if (buff.rounds < 1) {
        return false;
    }
    buff.rounds -= 1;
    if (buff.tag) {
        buff.tag->setRound(buff.rounds);
    }
    if (buff.rounds > 0) {
        return false;
    }
    removeTag(kind, kTagRemoveSeconds);
    buff.kind = 0;
    buff.value = 0.0f;
    buff.rounds = 0;
    // The guard figure lives exactly as long as the guard's rounds; startDefence refuses the
    // stance while it is there.
    if (kind == kBuffDef && _guardArmature) {
        _guardArmature->removeFromParent();
        _guardArmature->release();
        _guardArmature = nullptr;
    }
    return true;
}

// Round step of the healing, shield and attack buffs. Healing and shield act before they count
// down, so a buff of 3 rounds works three times. Guard and revival are not counted here: the first
// is spent by hits, the second by deaths.
void Player::tickBuffs() {
    bool ended = false;
    if (_buffs[kBuffHp].tag) {
        // Healing is shown at the role in slot 3, the shield gain at the role in slot 1.
        addHp(3, _buffs[kBuffHp].value);
        if (Role* role = getRole(3)) {
            role->playBuffEffect(ANI_BUFF_HP);
        }
        ended = decBuff(kBuffHp) || ended;
    }
    if (_buffs[kBuffDefAdd].tag) {
        addDef(_buffs[kBuffDefAdd].value);
        if (Role* role = getRole(1)) {
            role->playBuffEffect(ANI_BUFF_DEF);
        }
        ended = decBuff(kBuffDefAdd) || ended;
    }
    if (_buffs[kBuffAtt].tag && decBuff(kBuffAtt)) {
        // The attack glow sits on every role and has to go with the buff. Repositioning here also
        // covers a buff that ended above, hence the return.
        hideAttBuffOnAll();
        repositionTags();
        return;
    }
    if (ended) {
        repositionTags();
    }
}

void Player::clearBuffs() {
    for (int kind = 0; kind < kBuffCount; ++kind) {
        // No delay here: the tags go at once, and each entry is then reset to its default.
        removeTag(kind, 0.0f);
        _buffs[size_t(kind)] = Buff{};
    }
    if (_guardArmature) {
        _guardArmature->removeFromParent();
        _guardArmature->release();
        _guardArmature = nullptr;
    }
    hideAttBuffOnAll();
}

void Player::showAttBuffOnAll() {
    for (Role* role : _roles) {
        if (role) {
            role->showAttBuffEffect();
        }
    }
}

void Player::hideAttBuffOnAll() {
    for (Role* role : _roles) {
        if (role) {
            role->hideAttBuffEffect();
        }
    }
}

void Player::playBuffOnRoles(const std::string& name, int slot, int count) {
    if (name.empty()) {
        return;
    }
    // At least one and at most four roles get the effect. The given slot comes first, then the
    // others in slot order: slot 3 with a count of 2 plays on slots 3 and 0.
    count = std::clamp(count, 1, 4);
    int played = 0;
    if (Role* role = getRole(slot)) {
        role->playBuffEffect(name);
        played += 1;
    }
    for (int other = 0; other < 4 && played < count; ++other) {
        if (other == slot) {
            continue;
        }
        if (Role* role = getRole(other)) {
            role->playBuffEffect(name);
            played += 1;
        }
    }
}

void Player::repositionTags() {
    const float boardTop = boardAreaHeight();
    auto place = [this](int kind, const Vec2& pos) {
        if (RoundTag* tag = _buffs[size_t(kind)].tag) {
            tag->setPositionVec(pos);
        }
    };
    place(kBuffRelive, {218.0f, boardTop + 50.0f});
    // The healing tag shares a row with the revival tag and moves 40 to the right while that one
    // is shown. The shield tag does the same beside the guard tag, so this must run again whenever
    // a tag comes or goes.
    place(kBuffHp, {_buffs[kBuffRelive].tag ? 258.0f : 218.0f, boardTop + 50.0f});
    place(kBuffDef, {233.0f, boardTop + 15.0f});
    place(kBuffDefAdd, {_buffs[kBuffDef].tag ? 273.0f : 233.0f, boardTop + 15.0f});
    place(kBuffAtt, {200.0f, roleBaseY() + 200.0f});
}

void Player::startDefence() {
    // The stance needs some shield left and no guard figure, as a guard takes the hits itself.
    if (_def > 0.0f && !_guardArmature) {
        _defending = true;
        if (Role* defender = getRole(1)) {
            defender->playStartDefAnim();
        }
    }
}

void Player::endDefence() {
    // Does nothing without a started stance, so it can be called whether or not startDefence took
    // effect.
    if (!_defending) {
        return;
    }
    if (Role* defender = getRole(1)) {
        defender->playEndDefAnim();
    }
    _defending = false;
}

// --- Death and revival
// ---------------------------------------------------------------------------------------

void Player::relive(int mode) {
    // Mode 1, the accepted revival offer, restores everything and strikes the board's special
    // elements. The other mode spends one stored charge and gives back half of each maximum.
    if (mode == 1) {
        addHp(3, _maxHp);
        addDef(_maxDef);
        breakSpecials(2, -1, true, false, Vec2{});
    } else {
        decBuff(kBuffRelive);
        addHp(3, 0.5f * _maxHp);
        addDef(0.5f * _maxDef);
    }
    for (Role* role : _roles) {
        if (role) {
            role->playBuffEffect("buff_10");
        }
    }
}

void Player::onDead() {
    const Buff& relive = _buffs[kBuffRelive];
    // A stored charge revives on the spot: the party never counts as dead and no offer is made.
    if (relive.kind == kReviveSkillId && relive.rounds >= 1) {
        this->relive(0);
        return;
    }
    const FightLevel level = FightLayer::currentLevel();
    const int mode = level.mode;
    if (mode == kStageMode || mode == kHardMode) {
        const int stageId = level.stageId;
        const bool boss = FightSceneListener::current().isBossStage(stageId);
        ParamMgr* params = ParamMgr::getInstance();
        if (boss) {
            // Two offers at most in a boss stage between two calls of resetStats, as the count
            // goes from 0 to 1 to 2 and then fails the test.
            if (_bossReborns <= 1) {
                _rebornPending = true;
                _bossReborns += 1;
            }
        } else if (params->getReliveCredit() >= 4) {
            _rebornPending = true;
            params->changeReliveCredit(2);
        }
    }
    // Set even when an offer is pending; onRebornBuyEnd takes it back if the offer is accepted.
    _dead = true;
}

void Player::onRebornBuyEnd(bool taken) {
    _rebornPending = false;
    if (!taken) {
        return;
    }
    _dead = false;
    relive(1);
    if (FightLayer* field = FightLayer::getInstance()) {
        // Both damage methods ignore hits unless the result is running, so the fight has to be set
        // running again after a revival.
        field->setResult(FightLayer::kResultRunning);
    }
}

// --- The healer's board skills ----------------------------------------------------------------------------

bool Player::useHealerBoardSkill(const EleIcon* icon, bool secondPosition) {
    // The skill belongs to whichever role holds slot 3, not to a fixed character.
    const int slot = 3;
    const int roleId = _teamRoleIds[slot];
    const SkillParam* skill = ParamMgr::getInstance()->findSkill(getSkillId(roleId, secondPosition ? 1 : 0));
    if (!skill || !icon) {
        return false;
    }
    // An element of level 2 uses the enhanced values, the other levels the normal ones.
    const std::array<float, 3>& values = icon->getLevel() == 2 ? skill->enhanceVal : skill->normalVal;
    const CrushLayer* board = CrushLayer::getInstance();
    const Vec2 from =
        board ? board->getCellPosition(icon->getCell().row, icon->getCell().col) : icon->getPosition();
    switch (skill->mark) {
    case 10:
        return breakSpecials(2, -1, true, false, from);
    case 8:
        return upgradeRandomIcons(int(values[1]), true, from);
    case 7:
        return breakSpecials(int(values[2]), int(values[1]), false, true, from);
    default:
        return false;
    }
}

// Strikes up to count special elements of the board, or all that can be hit when count is
// negative, and tells whether one was struck. With fromEnd the list is walked from its last entry.
bool Player::breakSpecials(int strength, int count, bool fromEnd, bool withBeam, const Vec2& from) {
    CrushLayer* board = CrushLayer::getInstance();
    if (!board || count == 0) {
        return false;
    }
    // A broken element leaves the board's list (and may be freed) while the strike walks a copy.
    std::vector<EleIcon*> icons = board->getEffectIcons();
    if (fromEnd) {
        std::reverse(icons.begin(), icons.end());
    }
    // Every element in the copy is retained before the first strike, so one freed by the board
    // during the loop can still be asked for its cell and compared.
    for (EleIcon* icon : icons) {
        icon->retain();
    }
    std::vector<EleIcon*> struck;
    for (EleIcon* icon : icons) {
        if (count >= 0 && int(struck.size()) >= count) {
            break;
        }
        if (!icon->canBeHitBy(strength) || std::find(struck.begin(), struck.end(), icon) != struck.end()) {
            continue;
        }
        const BoardCell cell = icon->getCell();
        // An earlier strike can have taken this element off the board already; if its cell no
        // longer holds it, it is passed over and does not use up the count.
        if (board->getEleIcon(cell.row, cell.col) != icon) {
            continue;
        }
        if (withBeam) {
            flyBeam(from, board->getCellPosition(cell.row, cell.col));
        }
        board->hitFromOutside(icon, strength, withBeam ? kBeamSeconds : 0.0f);
        struck.push_back(icon);
    }
    for (EleIcon* icon : icons) {
        icon->release();
    }
    return !struck.empty();
}

bool Player::upgradeRandomIcons(int count, bool withBeam, const Vec2& from) {
    CrushLayer* board = CrushLayer::getInstance();
    if (!board || count < 1) {
        return false;
    }
    int raised = 0;
    // Draws random cells until enough elements are raised or the tries run out, so fewer than
    // count may be raised. Only elements of type 0 to 3 at level 0 qualify, and a miss costs a
    // try.
    for (int tries = 0; tries < kUpgradeTries && raised < count; ++tries) {
        const int row = randomInt(0, board::kRows - 1);
        const int col = randomInt(0, board::kColumns - 1);
        EleIcon* icon = board->getEleIcon(row, col);
        if (!icon || icon->getType() < 0 || icon->getType() > 3 || icon->getLevel() != 0) {
            continue;
        }
        if (withBeam) {
            flyBeam(from, board->getCellPosition(row, col));
        }
        icon->doAddLv(true, 1, withBeam ? kBeamSeconds : 0.0f);
        raised += 1;
    }
    return raised > 0;
}

void Player::flyBeam(const Vec2& from, const Vec2& to) {
    CrushLayer* board = CrushLayer::getInstance();
    if (!board) {
        return;
    }
    tessel::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("items/weak_items.plist");
    tessel::Sprite* beam = tessel::Sprite::createWithSpriteFrameName("items/hg_dd1.png");
    if (!beam) {
        return;
    }
    const Vec2 direction = to - from;
    const float width = beam->getContentSize().width;
    const float distance = direction.length();
    beam->setAnchorPoint({1.0f, 0.5f});
    beam->setPositionVec(from);
    // The picture reaches out along -x from its anchor: turn (-1, 0) onto the direction (clockwise
    // degrees, as the node rotates).
    const float radians = std::atan2(direction.y, direction.x) - std::atan2(0.0f, -1.0f);
    beam->setRotation(-radians * 57.29578f);
    beam->setScaleX(0.0f);
    board->addChildWithZ(beam, kBeamZ);
    // The beam grows from nothing until its width covers the distance: a picture 100 wide and a
    // target 250 away scale to 2.5. Then it fades and removes itself.
    beam->runAction(tessel::Sequence::create(
        tessel::ScaleTo::createXY(kBeamSeconds, width > 0.0f ? distance / width : 0.0f, 1.0f),
        tessel::DelayTime::create(0.1f), tessel::FadeOut::create(0.1f), tessel::RemoveSelf::create(),
        nullptr));
}
