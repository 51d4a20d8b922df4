// One reward entry and the lists of them that every part of the game builds and grants.
#pragma once

#include <cstdint>
#include <vector>

struct RewardItem {
    int32_t itemId = 0;
    int32_t count = 0;
    int32_t level = 0; ///< a box's level; 0 otherwise
    int32_t tag = 0;   ///< the kind of box slot a reward came from; 0 otherwise
};

using RewardList = std::vector<RewardItem>;
