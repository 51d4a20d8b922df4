/*
 * Decides whether an event yields its colour stone and records the gift in the save. An attempt
 * passes the ownership and last-boss checks, then either a strength goal or a random roll, and
 * then needs room in the bag. Granted stones add to a waiting count that showReward turns into one
 * popup, at once or on a later call.
 */
#include "scenes/NewWorldStoneDrop.h"

#include <string>

#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/BagMgr.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "ground/AnalyticsBridge.h"
#include "ground/GameMenu.h"
#include "rewards/PopRewardLayer.h"

namespace {

// Events 3..6: a character's level value plus one of its weapon's four values against a goal.
struct StrengthRule {
    int roleId;
    bool hpAdd; // hpadd and the weapon's fourth value, else attack and its first
    int goal;
};

// Indexed by event minus 3: event 5 uses entry 2, so role 2 needs an attack sum of at least 480.
constexpr StrengthRule kStrength[4] = {{0, false, 500}, {1, false, 460}, {2, false, 480}, {3, true, 450}};
// Events 0, 1, 2, 7, 8, 9: the stone comes when a roll of 1..100 is below the bound.
constexpr int kRollBound[NewWorldStoneDrop::kEvents] = {30, 20, 15, 0, 0, 0, 0, 50, 10, 20};

int strengthOf(const StrengthRule& rule) {
    UserData* save = UserData::getInstance();
    ParamMgr* params = ParamMgr::getInstance();
    if (!save || !params) {
        // Zero is below all four goals, so the condition fails without the save or the parameters.
        return 0;
    }
    const PlayerLvAttr* level = params->getPlayerLvAttr(rule.roleId, save->getPlayerLv(rule.roleId));
    int value = level ? (rule.hpAdd ? level->hpAdd : level->attack) : 0;
    const EquipParam* weapon =
        WeaponMgr::getInstance() ? WeaponMgr::getInstance()->getEquippedWeapon(rule.roleId) : nullptr;
    // The weapon's id becomes a row of the saved values. With no weapon, or an id outside the
    // table, the level value counts alone.
    const int place = weapon ? weapon->id - WeaponMgr::kFirstWeaponId : -1;
    if (place >= 0 && place < WeaponMgr::kWeapons) {
        value += save->current().weaponAttack[place][rule.hpAdd ? 3 : 0];
    }
    return value;
}

} // namespace

bool NewWorldStoneDrop::isStoneOwned(int event) const {
    UserData* save = UserData::getInstance();
    return save && event >= 0 && event < kEvents && save->current().newMapOpen[event] != 0;
}

int NewWorldStoneDrop::ownedCount() const {
    int owned = 0;
    for (int event = 0; event < kEvents; ++event) {
        owned += isStoneOwned(event) ? 1 : 0;
    }
    return owned;
}

// The event must already be in range, as tryDrop ensures; the tables are indexed unchecked.
bool NewWorldStoneDrop::conditionHolds(int event) const {
    if (event >= 3 && event <= 6) {
        const StrengthRule& rule = kStrength[event - 3];
        return strengthOf(rule) >= rule.goal;
    }
    // The comparison is strict, so a bound of 30 succeeds on 1 to 29, which is 29 rolls in 100.
    return randomInt(1, 100) < kRollBound[event];
}

bool NewWorldStoneDrop::tryDrop(int event, bool showNow) {
    UserData* save = UserData::getInstance();
    // The order matters: the range test guards the array reads after it, and the roll comes last,
    // so it is drawn only for a stone that can still be won.
    if (!save || event < 0 || event >= kEvents || isStoneOwned(event) ||
        save->current().isPassBoss[kLastBossStage] == 0 || !conditionHolds(event)) {
        return false;
    }
    BagMgr* bag = BagMgr::getInstance();
    if (!bag || bag->addItem(kStoneItem) < 0) {
        // Not given: the event rolls again once the bag has room.
        tessel::log("new world: no room in the bag for the stone of event %d", event);
        return false;
    }
    // Set only after the bag has accepted the stone, so a full bag does not use up the event.
    save->current().newMapOpen[event] = 1;
    ++_waiting;
    bag->save(); // the stone and its flag in one save
    if (showNow) {
        showReward();
    }
    AnalyticsBridge::buy(tessel::joinText("newmap_config_", event), 1, 0.0);
    return true;
}

void NewWorldStoneDrop::showReward() {
    if (_waiting == 0) {
        return;
    }
    const RewardList stones(static_cast<size_t>(_waiting), RewardItem{kStoneItem, 1, 0, 0});
    // Cleared before the menu is looked up, so each stone is announced at most once; the stones
    // themselves are already in the bag.
    _waiting = 0;
    GameMenu* menu = GameMenu::current();
    if (!menu) {
        tessel::log("new world: no main menu to show the stones on");
        return;
    }
    if (PopRewardLayer* popup = PopRewardLayer::createGranted(stones)) {
        menu->menuNode()->addChildWithZ(popup, PopRewardLayer::kMenuZOrder);
    }
}
