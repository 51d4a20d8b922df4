/*
 * Answers questions about treasure boxes from their rule records and turns a record into the
 * rewards of one opening. The overloads taking a type look up the record and pass it on, so the
 * arithmetic exists once, in those taking a record. An unknown type ends in zero or in no rewards
 * rather than an error. The amount queries read the same slot counts as the roll but draw nothing
 * at random, so they can be asked repeatedly without disturbing it.
 */
#include "rewards/BoxRules.h"

#include <algorithm>
#include <vector>

#include "base/Log.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/ParamRecords.h"
#include "data/UserData.h"

using namespace tessel;

namespace {

constexpr int kCurrencyGroup = 0;
constexpr int kItemGroup = 5;
constexpr int kFirstFixedType = 8; // types from here reveal their items with the currencies

// Keeps the level a valid index into a slot's counts: a negative level reads the first band, one
// too high the last.
int clampLevel(int level) {
    return std::clamp(level, 0, param_counts::kBoxBands - 1);
}

// Slots 0 to 3 get groups 1 to 4 of their own, and 4 to 6 share group 0. Later slots depend on the
// type: type 7 puts them in group 5, type 8 in group 0.
int groupOfSlot(int slot, int type) {
    if (slot <= 3) {
        return slot + 1;
    }
    if (slot <= 6) {
        return kCurrencyGroup;
    }
    return type < kFirstFixedType ? kItemGroup : kCurrencyGroup;
}

const BoxRuleSlot* slotOf(int type, int slot) {
    const BoxRule* rule = ParamMgr::getInstance()->getBoxConfig(type);
    if (!rule || slot < 0 || slot >= param_counts::kBoxSlots) {
        return nullptr;
    }
    return &rule->slots[static_cast<size_t>(slot)];
}

} // namespace

void BoxRules::rollRewards(int type, int level, RewardList& outRewards) {
    const BoxRule* rule = ParamMgr::getInstance()->getBoxConfig(type);
    if (!rule) {
        log("box rules: no rule for box type %d, nothing rolled", type);
        return;
    }
    rollRewards(*rule, level, outRewards);
}

void BoxRules::rollRewards(const BoxRule& rule, int level, RewardList& outRewards) {
    const int column = clampLevel(level);
    for (int i = 0; i < param_counts::kBoxSlots; ++i) {
        const BoxRuleSlot& slot = rule.slots[static_cast<size_t>(i)];
        // A roll equal to the chance still pays, so a chance of 100 pays at every opening;
        // getSlotAmount relies on that.
        if (randomInt(0, 100) > slot.chance) {
            continue;
        }
        const int candidateCount = std::clamp(slot.candidateCount, 0, 4);
        // More picks than candidates would repeat one: the picks stop at the candidates there are.
        const int picks = std::min(slot.picks, candidateCount);
        std::vector<int32_t> chosen;
        pickWeightedIndicesFromArray(candidateCount, slot.weights.data(), chosen, picks);
        for (int32_t p : chosen) {
            // Up to slot 6 the pick is only an index from which the item id is worked out; from
            // slot 7 on the record names the item itself.
            const int32_t itemId = i <= 6 ? getSlotItemId(i, p) : slot.candidates[static_cast<size_t>(p)];
            outRewards.push_back(
                {itemId, slot.counts[static_cast<size_t>(column)], 0, groupOfSlot(i, rule.type)});
        }
    }
}

int32_t BoxRules::getSlotItemId(int slot, int candidate) {
    // Drawn once per pick, so two picks of one slot can belong to different characters. Moving the
    // draw into the cases that use it would change how many numbers are taken from the random
    // source.
    const int32_t character = randomInt(0, 4);
    switch (slot) {
    case 0:
    case 1:
    case 2:
    case 3:
        // Slot 2, character 3 and candidate 1 give 1500 + 6 + 30 + 1 = 1537. Slots are three ids
        // apart and characters ten, so ids stay distinct with up to three candidates in slots 0 to
        // 2 and a single one in slot 3.
        return 1500 + 3 * slot + 10 * character + candidate;
    case 4:
        return -102;
    case 5:
        return -100;
    case 6:
        return -101;
    case 7:
        return candidate;
    default:
        return 0;
    }
}

int32_t BoxRules::getSpeedUpCost(int type, int32_t remainingSeconds) {
    const BoxRule* rule = ParamMgr::getInstance()->getBoxConfig(type);
    return rule ? getSpeedUpCost(*rule, remainingSeconds) : 0;
}

int32_t BoxRules::getSpeedUpCost(const BoxRule& rule, int32_t remainingSeconds) {
    // Integer division by zero is undefined: such a type costs nothing.
    if (rule.openSeconds == 0 || rule.openNowCost == 0) {
        return 0;
    }
    // Adding perCrystal - 1 rounds a started period up. With 3600 seconds and a full cost of 12 a
    // crystal buys 300 seconds: 301 left cost 600 * 12 / 3600 = 2, and 0 left cost 3588 / 3600 =
    // 0. The 64-bit type keeps the product from overflowing.
    const int64_t perCrystal = rule.openSeconds / rule.openNowCost;
    return static_cast<int32_t>((static_cast<int64_t>(remainingSeconds) + perCrystal - 1) * rule.openNowCost /
                                rule.openSeconds);
}

int32_t BoxRules::getOpenTime(int type) {
    const BoxRule* rule = ParamMgr::getInstance()->getBoxConfig(type);
    return rule ? rule->openSeconds : 0;
}

int32_t BoxRules::getFullCost(int type) {
    const BoxRule* rule = ParamMgr::getInstance()->getBoxConfig(type);
    return rule ? rule->openNowCost : 0;
}

int32_t BoxRules::getStorePrice(int type) {
    const BoxRule* rule = ParamMgr::getInstance()->getBoxConfig(type);
    return rule ? rule->shopPrice : 0;
}

int32_t BoxRules::getSlotAmount(int type, int level, int slot, bool always) {
    const BoxRuleSlot* record = slotOf(type, slot);
    if (!record || (!always && record->chance < 100)) {
        return 0;
    }
    return record->counts[static_cast<size_t>(clampLevel(level))] * record->picks;
}

int32_t BoxRules::getGoldAmount(int type, int level, bool always) {
    return getSlotAmount(type, level, 5, always);
}

int32_t BoxRules::getPartsAmount(int type, int level, int firstSlot, bool always) {
    int32_t sum = 0;
    // A negative first slot counts as 0, so the sum never asks for slots that do not exist.
    for (int slot = std::max(firstSlot, 0); slot <= 3; ++slot) {
        sum += getSlotAmount(type, level, slot, always);
    }
    return sum;
}

int BoxRules::getStageTier(int stage) {
    // Replaced before the comparisons, where -1 itself would land in tier 0.
    if (stage == -1) {
        stage = UserData::getInstance()->current().maxPos;
    }
    if (stage < 32) {
        return 0;
    }
    if (stage < 48) {
        return 1;
    }
    if (stage < 64) {
        return 2;
    }
    return stage < 77 ? 3 : 4;
}

bool BoxRules::isSlotsFull() {
    const SaveRecord& record = UserData::getInstance()->current();
    // A type of -1 marks an empty box slot.
    return std::none_of(std::begin(record.boxLayerType), std::end(record.boxLayerType),
                        [](int32_t type) { return type == -1; });
}
