/*
 * Turns item ids into effects on the player's data. Lists are filled by pushRewardItem, by the
 * fixed gift sets or by the box rules, and filling them grants nothing; giveRewardItem then
 * applies one entry at a time to the shared UserData and BagMgr singletons. It tests the currency
 * ids and the box range first and leaves other ids to the item class from BagMgr.
 * getRewardIconName singles out the same special ids for pictures, so a new one needs a branch in
 * both.
 */
#include "rewards/Rewards.h"

#include <iterator>

#include "base/Log.h"
#include "base/Macros.h"
#include "base/TextJoin.h"
#include "data/BagMgr.h"
#include "data/ParamMgr.h"
#include "data/ParamRecords.h"
#include "data/SaveKeys.h"
#include "data/SaveRecord.h"
#include "data/SkillEquipMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "ground/GameMenu.h"
#include "rewards/BoxRules.h"

using tessel::log;

namespace {

constexpr int32_t kGold = -100;
constexpr int32_t kCrystals = -101;
constexpr int32_t kStamina = -102;
constexpr int32_t kFirstBox = 20000;
constexpr int32_t kBoxTypes = 4;
constexpr int32_t kFirstPart = 1500;

struct GiftEntry {
    int32_t itemId, count;
};

// Sets 1..8; the service names them by type.
const std::vector<GiftEntry> kGiftSets[8] = {
    {{kStamina, 5}, {1014, 1}, {1000, 1}, {1001, 1}, {1015, 1}},
    {{kStamina, 20}, {1014, 3}, {1004, 3}, {1015, 3}, {1513, 10}},
    {{kStamina, 20}, {1014, 3}, {1011, 3}, {1015, 3}, {1536, 5}},
    {{kCrystals, 100}},
    {{kCrystals, 10}, {1004, 3}, {1011, 2}},
    {{kCrystals, 10}, {1004, 3}, {1011, 2}},
    {{kStamina, 5}, {1014, 3}, {1015, 3}},
    {{kStamina, 5}, {1004, 3}, {1011, 3}},
};

// Adds the units one by one and returns how many were left over: if the third of 5 is refused,
// given is 2 and the result is 3. A zero or negative count never enters the loop and returns 0.
int32_t giveToBag(int32_t itemId, int32_t count) {
    BagMgr* bag = BagMgr::getInstance();
    for (int32_t given = 0; given < count; ++given) {
        // Stops at the first refusal: a count in the millions must not loop once per unit.
        if (bag->addItem(itemId) < 0) {
            return count - given;
        }
    }
    return 0;
}

} // namespace

void pushRewardItem(RewardList& rewards, int32_t itemId, int32_t count) {
    rewards.push_back(RewardItem{itemId, count, 0, 0});
}

int32_t giveRewardItem(int32_t itemId, int32_t count, int32_t level, bool save) {
    UserData* data = UserData::getInstance();
    int32_t lost = 0;
    if (itemId == kStamina) {
        data->addTili(count);
    } else if (itemId == kCrystals) {
        data->addCrystal(count);
    } else if (itemId == kGold) {
        data->addGold(count);
    } else if (itemId >= kFirstBox && itemId < kFirstBox + kBoxTypes) {
        // The range test above keeps the type in 0..3, so 20002 gives type 2. count plays no part
        // here: a call places one box at most.
        if (!data->addBoxLayerType(itemId - kFirstBox, level)) {
            lost = 1;
        }
    } else {
        switch (BagMgr::getItemClass(itemId)) {
        case 0:
            lost = giveToBag(itemId, count);
            break;
        case 1:
            data->addItem(tessel::joinText("itemid_good_skill_", itemId), 1, true);
            SkillEquipMgr::getInstance()->obtainSkill(itemId);
            break;
        case 2:
            data->addItem(tessel::joinText("itemid_good_weapon_", itemId), 1, true);
            WeaponMgr::getInstance()->obtainWeapon(itemId);
            break;
        case 3: {
            // Part 1513 belongs to weapon 13, and 13 / 10 makes page 1 the one to refresh.
            const int32_t weapon = itemId - kFirstPart;
            if (weapon >= save_counts::kWeapons) {
                log("reward: weapon part %d names no weapon; nothing granted", itemId);
                break;
            }
            int32_t& parts = data->current().weaponPartsNum[weapon];
            parts = addSaturating(parts, count);
            // The parts are already stored, so a missing menu costs only the refresh.
            if (GameMenu* menu = GameMenu::current()) {
                menu->updateEquipLayer(weapon / 10);
            }
            break;
        }
        default:
            break; // other negative ids grant nothing
        }
    }
    if (lost > 0) {
        log("reward: %d of item %d found no room and were not granted", lost, itemId);
    }
    // A caller granting a whole list can pass false and save once after the last entry.
    if (save) {
        BagMgr::getInstance()->save();
    }
    return lost;
}

std::string getRewardIconName(int32_t itemId) {
    if (itemId >= kFirstBox && itemId < kFirstBox + kBoxTypes) {
        return tessel::joinText("boxlayer_boxicon_", itemId - kFirstBox, ".png");
    }
    switch (itemId) {
    case kStamina:
        return "com_icon_jingqi.png";
    case kCrystals:
        return "com_crystal.png";
    case kGold:
        return "com_goldbag.png";
    default:
        break;
    }
    ItemInfo info;
    return ParamMgr::getInstance()->getItemInfo(itemId, info) ? info.icon : std::string();
}

void rollRankRewards(int32_t rank, RewardList& rewards) {
    int boxType = 0;
    // The lower bound matters: place 0 or -1 fails this test and falls to the next one, which has
    // no lower bound.
    if (rank >= 1 && rank <= 3) {
        boxType = 6;
    } else if (rank <= 100) {
        boxType = 5;
    } else if (rank <= 1000) {
        boxType = 4;
    } else {
        return;
    }
    BoxRules::rollRewards(boxType, 0, rewards);
}

void fillGiftCodeRewards(int32_t type, RewardList& rewards) {
    if (type < 1 || type > static_cast<int32_t>(std::size(kGiftSets))) {
        return;
    }
    // Type 4 reads index 3 and appends a single entry of 100 crystals.
    for (const GiftEntry& entry : kGiftSets[type - 1]) {
        pushRewardItem(rewards, entry.itemId, entry.count);
    }
}

bool isDarkMaskSkill(int32_t skillAction) {
    return skillAction == 6 || skillAction == 7 || skillAction == 15 || skillAction == 28 ||
           skillAction == 31;
}
