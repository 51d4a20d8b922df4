/*
 * Carries one character's turn from the choice of a skill to its impact. beginAttack passes the
 * size of the front match to chooseSkill, planAttack works out the numbers, chooseTarget picks a
 * monster, and playAttack applies the planned values with a sound. The last three branch on
 * _skill->mark, so _skill must be set before they run, and playAttack relies on the _amount,
 * _rounds and _extra left by planAttack.
 */
#include "fight/RoleSil.h"

#include <algorithm>
#include <new>

#include "fight/FightLayer.h"
#include "fight/Monster.h"
#include "fight/SkillTerms.h"

RoleSil* RoleSil::create(int roleId) {
    auto* role = new (std::nothrow) RoleSil();
    if (role && role->init(roleId)) {
        role->autorelease();
        return role;
    }
    delete role;
    return nullptr;
}

bool RoleSil::init(int roleId) {
    if (!Role::init(roleId)) {
        return false;
    }
    _basicSkill.move = false;
    _basicSkill.range = false;
    return true;
}

void RoleSil::setWeaponSkin(int weaponId) {
    changeWeaponSkin(_armature, _roleId, weaponId);
}

void RoleSil::beginAttack() {
    chooseSkill(frontJob().length - 2, 0.0f, -1, 0);
}

void RoleSil::planAttack() {
    const int mark = _skill->mark;
    if (mark == -1) {
        planBasicAttack();
    } else if (mark == 1) {
        planSharedDamage();
    } else if (mark == 4 || mark == 5) {
        const SkillTerms terms(*_skill, frontJob());
        // Three level-0 icons sum to 3 and give 1 round; levels 2, 1 and 0 with items 3 and 2 sum
        // to 6 and give 4.
        _rounds = int(terms.sWhole(0)) - 2;
        _extra = mark == 4 ? terms.e(1) : 0.0f;
        _amount = _attr ? float(_attr->attack) : 0.0f;
        if (mark == 4) {
            // The floor of 1 covers matches shorter than three icons; mark 5 leaves _hits as it
            // was.
            _hits = std::max(1, frontJob().length - 2);
        }
        _targetPos = FightLayer::getMonsterSlotPos(groupIndex());
    }
}

void RoleSil::chooseTarget() {
    const int mark = _skill->mark;
    if (mark == -1 || mark == 1 || mark == 4 || mark == 5) {
        chooseFirstLivingTarget();
    }
}

void RoleSil::playAttack() {
    const int mark = _skill->mark;
    if (mark == -1) {
        if (_target) {
            _target->hurtByRole(3, 0, _amount, 0.0f);
        }
        playSound("sil_att.ogg");
    } else if (mark == 1) {
        hurtTargets(_skill->attribute, _rounds, _amount, _extra);
        static const char* const kByAttribute[] = {"sil_huo.ogg", "sil_lei.ogg", "sil_bing.ogg"};
        // These ids take precedence over the attribute, whose range check below keeps the index
        // inside the three-entry table; any other attribute plays nothing.
        if (_skillId == 31) {
            playSound("sil_bjbf.ogg");
        } else if (_skillId == 29) {
            playSound("sil_ldzm.ogg");
        } else if (_skillId == 28) {
            playSound("sil_yss.ogg");
        } else if (_skill->attribute >= 0 && _skill->attribute <= 2) {
            playSound(kByAttribute[_skill->attribute]);
        }
    } else if (mark == 4 || mark == 5) {
        hurtTargets(_skill->attribute, _rounds, _amount, _extra);
        playSound("sil_suoxiao.ogg");
    }
}
