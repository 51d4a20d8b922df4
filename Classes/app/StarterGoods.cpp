/*
 * Grants starting goods at launch in two independent steps, each inside one transaction of the
 * user data. Each step leaves behind the mark that stops it from running again: the first sets the
 * first-enter flag to 0, the second leaves weapon 540 owned. The body of a transaction collects
 * failures in one flag and returns it, so one refused item or failed save makes the whole grant
 * fail.
 */
#include "app/StarterGoods.h"

#include <string>

#include "base/Log.h"
#include "data/AchieveMgr.h"
#include "data/SaveKeys.h"
#include "data/UserData.h"

using tessel::log;

namespace {

const char* const kFirstRunItems[] = {
    "itemid_good_weapon_500", "itemid_good_weapon_510", "itemid_good_weapon_520", "itemid_good_weapon_530",
    "itemid_good_skill_0",    "itemid_good_skill_6",    "itemid_good_skill_9",    "itemid_good_skill_8",
    "itemid_good_skill_15",   "itemid_good_skill_20",   "itemid_good_skill_29",   "itemid_good_skill_32",
    "itemid_good_skill_43",
};

// A skill and the character it is equipped on; each skill listed below also has its item in the
// list above, so nothing is equipped that was not granted.
struct EquippedSkill {
    int character;
    int skill;
};

const EquippedSkill kFirstRunSkills[] = {{0, 0},  {0, 6},  {1, 9},  {1, 8}, {1, 15},
                                         {2, 20}, {2, 29}, {3, 32}, {3, 43}};
const int kFirstWeapons[] = {500, 510, 520, 530};
constexpr int kFifthWeapon = 540;
const char* const kFifthWeaponKey = "itemid_good_weapon_540";

} // namespace

namespace StarterGoods {

bool firstRunGrant(UserData& data) {
    return data.runInOneTransaction([&data] {
        bool ok = data.setFirstEnterGame(0, false);
        for (const char* item : kFirstRunItems) {
            // The call stands before the "&& ok" so that it still runs after an earlier failure;
            // the other way round, the first refusal would skip the remaining calls.
            ok = data.addItem(item, 1, false) && ok;
        }
        for (const EquippedSkill& equipped : kFirstRunSkills) {
            ok = data.setSkillEquip(equipped.character, equipped.skill, true, false) && ok;
        }
        SaveRecord& record = data.current();
        for (int weapon : kFirstWeapons) {
            data.setWeaponConfig(weapon, 1);
            // Levels are indexed by weapon id minus 500, so weapon 510 uses entry 10 and weapon
            // 530 entry 30.
            record.weaponLv[weapon - 500] = 1;
        }
        record.weaponPartsNum[0] = addSaturating(record.weaponPartsNum[0], 20);
        data.addTili(5);
        data.addCrystal(5);
        data.addGold(100);
        record.equipConfig[0] = 1000;
        record.equipConfig[1] = 1000;
        AchieveMgr::getInstance()->addProgress(2, 4, true);
        return data.saveAll(false) && ok;
    });
}

bool fifthRoleGrant(UserData& data) {
    return data.runInOneTransaction([&data] {
        bool ok = true;
        for (const char* item : {kFifthWeaponKey, "itemid_good_skill_46", "itemid_good_skill_54"}) {
            ok = data.addItem(item, 1, false) && ok;
        }
        ok = data.setSkillEquip(4, 46, true, false) && ok;
        ok = data.setSkillEquip(4, 54, true, false) && ok;
        data.setWeaponConfig(kFifthWeapon, 1);
        data.current().weaponLv[kFifthWeapon - 500] = 1;
        return data.saveAll(false) && ok;
    });
}

void grantAtLaunch(UserData& data) {
    if (data.loadFailed()) {
        log("starter goods: the save could not be read: nothing is granted over it");
        return;
    }
    const int32_t firstEnter = data.getFirstEnterGame(false);
    if (firstEnter == 1) {
        if (!firstRunGrant(data)) {
            log("starter goods: the first-run grant failed; the next launch tries again");
        }
    } else if (firstEnter != 0) {
        log("starter goods: \"firstentergame\" holds %d, neither 0 nor 1: no first-run grant", firstEnter);
    }
    // Ownership is the test, not the first-enter flag, so older saves get the goods too. This runs
    // whether or not the first-run grant just succeeded.
    if (data.getItemCount(kFifthWeaponKey, true) == 0 && !fifthRoleGrant(data)) {
        log("starter goods: the fifth character's grant failed; the next launch tries again");
    }
}

} // namespace StarterGoods
