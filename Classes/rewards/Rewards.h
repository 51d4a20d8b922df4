// Building and granting rewards: an item id becomes its effect (currency, stamina, a treasure box, a bag
// item, a skill, a weapon, weapon parts); the picture of a reward; the weekly ranking reward and the
// gift-code reward sets. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "rewards/RewardItem.h"

/// Appends an entry with level 0 and tag 0.
void pushRewardItem(RewardList& rewards, int32_t itemId, int32_t count);

/// Grants one entry: -102 stamina, -101 crystals, -100 gold; 20000..20003 a box of type id - 20000 and
/// the level into the first free of the four box slots; a shop item count times into the bag; a skill
/// or a weapon counted as owned once and obtained; weapon parts onto weapon id - 1500 (that
/// character's weapon page refreshed). Saves the bag (the whole save data) when asked. Returns how
/// many units found no room (a full bag, four taken box slots), logged, so that the caller can tell
/// the player; 0 when everything was granted.
int32_t giveRewardItem(int32_t itemId, int32_t count, int32_t level, bool save);

/// The picture name of a reward: box, stamina, crystal and gold icons, else the item's own icon
/// (empty for an id the tables do not hold).
std::string getRewardIconName(int32_t itemId);

/// Appends the weekly ranking reward of a place: a box of type 6 for places 1..3, 5 for any other
/// place up to 100 (0 and negative ones included), 4 for 101..1000, rolled at band 0; nothing above
/// 1000, or while no box rules are installed (logged).
void rollRankRewards(int32_t rank, RewardList& rewards);

/// Appends the gift-code reward set of a type 1..8; another type appends nothing.
void fillGiftCodeRewards(int32_t type, RewardList& rewards);

/// Whether the skill action darkens the fight screen while it plays (6, 7, 15, 28, 31).
bool isDarkMaskSkill(int32_t skillAction);
