// The dated events' rewards: weapon parts given as a count spread at random over the five characters'
// variants, and the hand-over of a list to the reward pop-up on the main menu. Main thread.
#pragma once

#include <cstdint>

#include "rewards/RewardItem.h"

namespace activity_rewards {

/// Appends the reward. An id of 1500 or more stands for five variants (id, id + 10, .. id + 40): the
/// first four take in turn a random part 0..c of what is left, the fifth the rest; variants given 0
/// are left out. A lower id is appended as it stands.
void appendSplit(RewardList& rewards, int32_t itemId, int32_t count);

/// Shows the list in the reward pop-up on the main menu at z-order 10, which grants it; false (logged,
/// nothing granted) when no main menu is there to show it.
bool showOnMainMenu(const RewardList& rewards);

} // namespace activity_rewards
