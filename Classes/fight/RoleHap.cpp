/*
 * Turns a match into sword hits by handing nearly all the work to the shared damage plans of the
 * base class. Starting a job picks the skill, which in turn runs the plan and the target choice;
 * the strike then uses the numbers left in the role's fields.
 */
#include "fight/RoleHap.h"

#include <new>

#include "fight/Monster.h"

RoleHap* RoleHap::create(int roleId) {
    auto* role = new (std::nothrow) RoleHap();
    if (role && role->init(roleId)) {
        role->autorelease();
        return role;
    }
    delete role;
    return nullptr;
}

bool RoleHap::init(int roleId) {
    if (!Role::init(roleId)) {
        return false;
    }
    _basicSkill.move = true;
    _basicSkill.range = false;
    return true;
}

void RoleHap::setWeaponSkin(int weaponId) {
    changeWeaponSkin(_armature, _roleId, weaponId);
}

void RoleHap::beginAttack() {
    // Two less than the match length gives the hits: a match of 3 strikes once, one of 5 three
    // times.
    chooseSkill(frontJob().length - 2, 0.0f, -1, 0);
}

void RoleHap::planAttack() {
    if (_skill->mark == -1) {
        planBasicAttack();
    } else if (_skill->mark == 1) {
        planSharedDamage();
    }
}

void RoleHap::chooseTarget() {
    if (_skill->mark == -1 || _skill->mark == 1) {
        chooseFirstLivingTarget();
    }
}

void RoleHap::playAttack() {
    if (_skill->mark == -1) {
        if (_target) {
            _target->hurtByRole(3, 0, _amount, 0.0f);
        }
        playSound("hap_att.ogg");
        return;
    }
    if (_skill->mark != 1) {
        return;
    }
    hurtTargets(_skill->attribute, _rounds, _amount, _extra);
    // The two skill ids come before the attribute tests so that their own sounds win.
    if (_skillId == 7) {
        playSound("hap_dghs.ogg");
    } else if (_skillId == 6) {
        playSound("hap_dyh.ogg");
    } else if (_skill->attribute == 1) {
        playSound("hap_lei.ogg");
    } else if (_skill->attribute == 0) {
        playSound("hap_huo.ogg");
    }
}
