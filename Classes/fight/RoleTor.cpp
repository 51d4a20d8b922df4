/*
 * Turns a match into either damage to monsters or defence for the party. beginAttack lets the
 * state of the shared Player influence the skill choice, planAttack computes the numbers for the
 * chosen mark, and playAttack spends them: marks -1 and 1 hurt monsters, while 0, 3 and 6 act on
 * Player. playAttack reads frontJob() again for its buff count, so the match that was planned must
 * still be at the front.
 */
#include "fight/RoleTor.h"

#include <new>

#include "fight/FightLayer.h"
#include "fight/Monster.h"
#include "fight/Player.h"
#include "fight/SkillTerms.h"
#include "figures/GameArmtr.h"

RoleTor* RoleTor::create(int roleId) {
    auto* role = new (std::nothrow) RoleTor();
    if (role && role->init(roleId)) {
        role->autorelease();
        return role;
    }
    delete role;
    return nullptr;
}

bool RoleTor::init(int roleId) {
    if (!Role::init(roleId)) {
        return false;
    }
    _basicSkill.move = true;
    _basicSkill.range = false;
    return true;
}

void RoleTor::setWeaponSkin(int weaponId) {
    changeWeaponSkin(_armature, _roleId, weaponId);
}

namespace {

// Strictly below the maximum counts as down; with no Player the answer is false, which leads to
// the ordinary choice.
bool shieldDown() {
    const Player* party = Player::getInstance();
    return party && party->getDef() < party->getMaxDef();
}

} // namespace

void RoleTor::beginAttack() {
    const bool down = shieldDown();
    chooseSkill(frontJob().length - 2, 0.0f, down ? 0 : -1, down ? 2 : 0);
}

void RoleTor::planAttack() {
    const MatchRecord& job = frontJob();
    // Without attributes this factor is 0, so every defence amount below becomes 0 too.
    const float defAdd = _attr ? float(_attr->defAdd) : 0.0f;
    const SkillTerms terms(*_skill, job);
    switch (_skill->mark) {
    case -1:
        // _basicSkill outlives the turn and mark 0 clears this flag, so the basic attack has to
        // set it again.
        _basicSkill.move = true;
        planBasicAttack();
        break;
    case 0:
        _basicSkill.move = false;
        _hits = 1;
        _amount = float(job.length - 2) * defAdd;
        _basicSkill.roleAct = ANI_ATTACK2;
        _basicSkill.buffAct = ANI_BUFF_DEF;
        break;
    case 1:
        planSharedDamage();
        break;
    case 3:
        _hits = 1;
        // Three level-0 icons make s(0) 3, so a match of three gives 3 + 3 - 5 = 1 times defAdd,
        // and a match of four gives 2 times.
        _amount = (terms.s(0) + float(job.length) - 5.0f) * defAdd;
        _rounds = terms.n(1);
        _extra = terms.e(2) * defAdd;
        _targetPos = FightLayer::getRoleBasePos(partyPos());
        break;
    case 6: {
        _hits = 1;
        const int level = terms.firstLevel();
        _amount = level == 2 ? _skill->enhanceVal[0] : _skill->normalVal[0];
        // With normal item 1 and enhanced item 2, levels 0, 1 and 2 give 1, 2 and 3 rounds; the
        // amount above turns to the enhanced item only at level 2.
        _rounds = level == 0 ? int(_skill->normalVal[2]) : int(_skill->enhanceVal[2]) + (level == 2 ? 1 : 0);
        _amount *= defAdd;
        _targetPos = FightLayer::getRoleBasePos(partyPos());
        break;
    }
    default:
        break;
    }
}

void RoleTor::chooseTarget() {
    if (_skill->mark == -1 || _skill->mark == 1) {
        chooseFirstLivingTarget();
    }
}

void RoleTor::playAttack() {
    if (_idle) {
        return;
    }
    Player* party = Player::getInstance();
    const int count = frontJob().length - 2;
    switch (_skill->mark) {
    case -1:
        if (_target) {
            _target->hurtByRole(3, 0, _amount, 0.0f);
        }
        playSound("tor_att.ogg");
        break;
    case 0:
        if (party) {
            party->addDef(_amount);
            party->playBuffOnRoles(_skill->buffAct, _teamSlot, count);
        }
        playSound("tor_fangyu.ogg");
        break;
    case 1:
        hurtTargets(_skill->attribute, _rounds, _amount, _extra);
        playSound(_skillId == 15 ? "tor_hbfb.ogg" : "tor_bing.ogg");
        break;
    case 3:
        if (party) {
            party->addDef(_amount);
            party->playBuffOnRoles(_skill->buffAct, _teamSlot, count);
            // A match of only level-0 icons has n(1) at 0, so it adds defence now but sets no
            // lasting buff.
            if (_rounds > 0) {
                party->setBuff(Player::kBuffDefAdd, _rounds, _extra);
            }
        }
        playSound("tor_fangyu.ogg");
        break;
    case 6:
        if (party) {
            party->addDefFromRole(this);
            party->startGuard(this);
            party->playBuffOnRoles(_skill->buffAct, 0, 4);
        }
        playSound("tor_jysg.ogg");
        break;
    default:
        break;
    }
}
