/*
 * Plans and plays the attacks of the party's drainer, which hurt or numb monsters and pass gains
 * back to the party. Starting a job picks a skill, and its mark then selects a branch in the plan,
 * the target choice and the strike. The plan stores amount, rounds and extra in the role's fields,
 * and what each of them means depends on the mark, so the branches of plan and strike must be
 * changed together.
 */
#include "fight/RoleMio.h"

#include <new>

#include "fight/FightLayer.h"
#include "fight/Monster.h"
#include "fight/Player.h"
#include "fight/SkillTerms.h"
#include "figures/GameArmtr.h"

RoleMio* RoleMio::create(int roleId) {
    auto* role = new (std::nothrow) RoleMio();
    if (role && role->init(roleId)) {
        role->autorelease();
        return role;
    }
    delete role;
    return nullptr;
}

bool RoleMio::init(int roleId) {
    if (!Role::init(roleId)) {
        return false;
    }
    _basicSkill.move = false;
    _basicSkill.range = false;
    return true;
}

void RoleMio::setWeaponSkin(int weaponId) {
    changeWeaponSkin(_armature, _roleId, weaponId);
}

void RoleMio::beginAttack() {
    chooseSkill(frontJob().length - 2, 0.0f, -1, 0);
}

// Runs before chooseTarget, which replaces the target position with the monster's own unless the
// skill has range. That is why mark 13 can leave the position unset here.
void RoleMio::planAttack() {
    const MatchRecord& job = frontJob();
    const float attack = _attr ? float(_attr->attack) : 0.0f;
    const SkillTerms terms(*_skill, job);
    const int group = groupIndex();
    switch (_skill->mark) {
    case -1:
        _amount = attack;
        _basicSkill.roleAct = ANI_ATTACK;
        _basicSkill.buffAct.clear();
        _targetPos = FightLayer::getMonsterAttackPos(group);
        break;
    case 11:
        _amount = (terms.s(1) - 2.0f) * attack;
        _targetPos = FightLayer::getMonsterAttackPos(group);
        break;
    case 12:
        // Outside an any-colour swap the rounds are the whole term less 2, so a term of 5 numbs
        // for 3 rounds.
        _rounds = job.kind == kAnyColourSwap ? int(terms.p(1)) : int(terms.sWhole(1)) - 2;
        _targetPos =
            _skill->range ? FightLayer::getMonsterSlotPos(group) : FightLayer::getMonsterAttackPos(group);
        break;
    case 13:
        _amount = (terms.s(0) - 2.0f) * attack;
        _extra = terms.s(1) - 2.0f;
        _rounds = int(terms.sWhole(2)) - 2;
        break;
    case 14:
        if (job.kind == kAnyColourSwap) {
            const Player* party = Player::getInstance();
            _amount = terms.p(1);
            // The party's whole defence at planning time is kept, as the strike both multiplies by
            // it and then spends it. With a factor of 2 and a defence of 50 the monster is dealt
            // 100 and the party loses 50. Without a party it is 0 and so is the strike.
            _extra = party ? party->getDef() : 0.0f;
        }
        _targetPos =
            _skill->range ? FightLayer::getMonsterSlotPos(group) : FightLayer::getMonsterAttackPos(group);
        break;
    default:
        break;
    }
}

void RoleMio::chooseTarget() {
    const int mark = _skill->mark;
    if (mark == -1 || (mark >= 11 && mark <= 14)) {
        chooseFirstLivingTarget();
    }
}

void RoleMio::playAttack() {
    Player* party = Player::getInstance();
    const int mark = _skill->mark;
    const int count = frontJob().length - 2;
    // The basic attack is handled ahead of the check for monsters because it tests its own target,
    // and its sound plays even when there is none.
    if (mark == -1) {
        if (_target) {
            // Retained: the drained monster may die and leave the field within the call.
            Monster* target = _target;
            target->retain();
            float drained = 0.0f;
            target->hurtByRole(3, 0, _amount, 0.0f, &drained);
            target->release();
            if (party) {
                // The party gets back a share of what the monster reports as drained, not of the
                // planned amount: 100 drained gives 40 health and 30 defence.
                party->addHp(3, 0.4f * drained);
                party->addDef(0.3f * drained);
                party->playBuffOnRoles(ANI_BUFF_HP, 0, 1);
                party->playBuffOnRoles(ANI_BUFF_DEF, 1, 1);
            }
            if (FightLayer* field = FightLayer::getInstance()) {
                playPooledOnce(5, field, _targetPos, "hit5");
            }
        }
        playSound("mio_att.ogg");
        return;
    }
    if (!hasMonsters()) {
        return;
    }
    switch (mark) {
    case 11:
        if (_target && party) {
            float drained = 0.0f;
            _target->hurtByRole(_skill->attribute, 0, _amount, 0.0f, &drained);
            party->addHp(_teamSlot, drained);
            party->playBuffOnRoles(ANI_BUFF_HP, _teamSlot, count);
        }
        playSound("mio_tunshi.ogg");
        break;
    case 12:
        // Damage and amount are both zero, so the rounds are what this hit delivers.
        hurtTargets(_skill->attribute, _rounds, 0.0f, 0.0f);
        playSound(_skill->range ? "mio_byxh.ogg" : "mio_mazui.ogg");
        break;
    case 13:
        // The blow and the party's buff are independent: the buff is still set when no target was
        // found.
        if (_target) {
            _target->hurtByRole(_skill->attribute, 0, _amount, 0.0f);
        }
        if (party) {
            party->showAttBuffOnAll();
            party->setAttBuff(_rounds, _extra);
        }
        playSound("mio_kurong.ogg");
        break;
    case 14:
        if (_target) {
            _target->hurtByRole(3, 0, _amount * _extra, 0.0f);
        }
        if (party) {
            party->addDef(-_extra);
        }
        playSound("mio_zmyj.ogg");
        break;
    default:
        break;
    }
}
