/*
 * Turns an event reward into list entries, splitting part counts at random, and passes finished
 * lists to the pop-up.
 */
#include "activities/ActivityRewards.h"

#include "data/GameUtils.h"
#include "rewards/PopRewardLayer.h"
#include "rewards/Rewards.h"

namespace activity_rewards {

namespace {

constexpr int32_t kFirstPart = 1500;
constexpr int kVariants = 5;
constexpr int kPopupZOrder = 10;

} // namespace

void appendSplit(RewardList& rewards, int32_t itemId, int32_t count) {
    if (itemId < kFirstPart) {
        pushRewardItem(rewards, itemId, count);
        return;
    }
    int32_t left = count > 0 ? count : 0;
    for (int k = 0; k < kVariants; ++k) {
        // For 1502 x 30, draws of 12, 10, 0 and 5 leave 3 for the fifth: 1522 is left out and the
        // total stays 30.
        const int32_t share = k < kVariants - 1 ? randomInt(0, left) : left;
        left -= share;
        if (share > 0) {
            pushRewardItem(rewards, itemId + 10 * k, share);
        }
    }
}

bool showOnMainMenu(const RewardList& rewards) {
    return PopRewardLayer::show(rewards, kPopupZOrder) != nullptr;
}

} // namespace activity_rewards
