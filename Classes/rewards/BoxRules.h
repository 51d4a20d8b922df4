// The treasure-box rules: open times, the crystals that open a box at once, what a box can hold and the
// roll of one opening. Stateless: every answer comes from its arguments, the box-rule table, the save
// data and the game's random source. Main thread only.
#pragma once

#include <cstdint>

#include "rewards/RewardItem.h"

struct BoxRule;

class BoxRules {
public:
    /// Appends the rewards of one opening of the type at the level (0..4, clamped): the nine reward
    /// slots in order, each paying when randomInt(0, 100) is at most its chance, then its picks of
    /// distinct weighted candidates. Nothing for a type the tables do not hold (logged).
    static void rollRewards(int type, int level, RewardList& outRewards);
    /// The same over a record of the caller's.
    static void rollRewards(const BoxRule& rule, int level, RewardList& outRewards);

    /// The item id of a pick of candidate index p from slot 0..7; slots 0..3 give a weapon part of a
    /// character drawn here (randomInt(0, 4), drawn for every slot). Any other slot gives 0.
    static int32_t getSlotItemId(int slot, int candidate);

    /// Crystals that open a box of the type with `remainingSeconds` left: the started periods that
    /// one crystal buys. A type with an open time or full cost of 0 (or unknown) costs 0.
    static int32_t getSpeedUpCost(int type, int32_t remainingSeconds);
    static int32_t getSpeedUpCost(const BoxRule& rule, int32_t remainingSeconds);
    static int32_t getOpenTime(int type);
    static int32_t getFullCost(int type);
    static int32_t getStorePrice(int type);

    /// The level's count times the picks of the slot, when `always` or the slot always pays; else 0.
    static int32_t getSlotAmount(int type, int level, int slot, bool always);
    static int32_t getGoldAmount(int type, int level, bool always);
    /// The sum over the slots from `firstSlot` to 3 (0 from a first slot above 3).
    static int32_t getPartsAmount(int type, int level, int firstSlot, bool always);

    /// The box level of a map position: below 32, 48, 64, 77 -> 0, 1, 2, 3, else 4; -1 reads the
    /// furthest position ("key_maxpos").
    static int getStageTier(int stage);
    /// Whether all four box slots hold a box.
    static bool isSlotsFull();
};
