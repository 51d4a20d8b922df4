/*
 * Plans and plays the heals of a character that never takes a monster as target. A job picks the
 * skill, the plan turns the match and the character's healing attribute into an amount, and the
 * strike adds that to the party's health and shows the buff movement. Match length feeds the
 * amount rather than the number of hits, which stays at one.
 */
#include "fight/RoleRuk.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "fight/FightLayer.h"
#include "fight/Player.h"
#include "fight/SkillTerms.h"
#include "figures/GameArmtr.h"

RoleRuk* RoleRuk::create(int roleId) {
    auto* role = new (std::nothrow) RoleRuk();
    if (role && role->init(roleId)) {
        role->autorelease();
        return role;
    }
    delete role;
    return nullptr;
}

bool RoleRuk::init(int roleId) {
    if (!Role::init(roleId)) {
        return false;
    }
    _basicSkill.move = false;
    _basicSkill.range = false;
    return true;
}

void RoleRuk::setWeaponSkin(int weaponId) {
    changeWeaponSkin(_armature, _roleId, weaponId);
}

void RoleRuk::beginAttack() {
    // One hit whatever the match length; the plan counts the length into the amount instead, so
    // raising the hits would heal for it repeatedly.
    chooseSkill(1, 1.0f, -1, 0);
}

void RoleRuk::planAttack() {
    const MatchRecord& job = frontJob();
    const float hpAdd = _attr ? float(_attr->hpAdd) : 0.0f;
    const SkillTerms terms(*_skill, job);
    _targetPos = FightLayer::getRoleBasePos(partyPos());
    _hits = 1;
    switch (_skill->mark) {
    case -1:
        // With a healing attribute of 20, a match of 3 heals 20 and a match of 5 heals 60.
        _amount = hpAdd * float(job.length - 2);
        _basicSkill.roleAct = ANI_ATTACK;
        _basicSkill.buffAct = ANI_BUFF_HP;
        break;
    case 2:
        if (job.kind == kAnyColourSwap) {
            _amount = terms.p(0);
            _rounds = terms.r(1);
            _extra = terms.p(2);
        } else {
            // Each gem beyond the match's third adds one whole healing attribute: with a term of
            // 3, a length of 4 gives a factor of 3 and a length of 5 gives 4.
            _amount = 1.0f + terms.s(0) + float(job.length) - 5.0f;
            _rounds = terms.n(1);
            _extra = terms.e(2);
        }
        // Both branches leave plain factors, which become health points here; the rounds stay
        // unscaled.
        _amount *= hpAdd;
        _extra *= hpAdd;
        break;
    case 7:
    case 8:
        _amount = (1.0f + terms.s(0) + float(job.length) - 5.0f) * hpAdd;
        break;
    case 9:
        _amount = 3.0f * hpAdd;
        // The charge is added while planning, so it is counted when the skill is chosen and not
        // when the heal lands.
        if (Player* party = Player::getInstance()) {
            party->addReviveCharge(_skillId);
        }
        break;
    case 10:
        _amount = 3.0f * hpAdd;
        break;
    default:
        break;
    }
}

void RoleRuk::chooseTarget() {
    // Letting go of any earlier target leaves the position from the plan, the party's own base,
    // untouched.
    setTarget(nullptr);
}

void RoleRuk::playAttack() {
    Player* party = Player::getInstance();
    const int mark = _skill->mark;
    static constexpr int kHealingMarks[] = {-1, 2, 7, 8, 9, 10};
    // A mark outside the list gives no heal, buff or sound. The list must match the cases below: a
    // mark added to the switch alone would never reach it.
    if (!party ||
        std::find(std::begin(kHealingMarks), std::end(kHealingMarks), mark) == std::end(kHealingMarks)) {
        return;
    }
    // Slot 3 is always the healer's own, so the heal shows there.
    party->addHp(3, _amount);
    const int count = frontJob().length - 2;
    switch (mark) {
    case -1:
        party->playBuffOnRoles(_skill->buffAct, _teamSlot, count);
        playSound("ruk_xue.ogg");
        break;
    case 2:
        // Zero rounds leave the party's current health buff as it is, and just the direct heal
        // applies.
        if (_rounds != 0) {
            party->setBuff(Player::kBuffHp, _rounds, _extra);
        }
        party->playBuffOnRoles(_skill->buffAct, _teamSlot, _skill->starNum == -1 ? 4 : count);
        playSound("ruk_jiaxue.ogg");
        break;
    case 7:
        party->playBuffOnRoles(_skill->buffAct, _teamSlot, count);
        playSound("ruk_jinghua.ogg");
        break;
    case 8:
        party->playBuffOnRoles(_skill->buffAct, _teamSlot, count);
        playSound("ruk_zengfu.ogg");
        break;
    case 9:
        party->playBuffOnRoles(_skill->buffAct, 0, 4);
        playSound("ruk_jiaxue.ogg");
        break;
    case 10:
        party->playBuffOnRoles(_skill->buffAct, 0, 4);
        playSound("ruk_jinghua.ogg");
        break;
    default:
        break;
    }
}
