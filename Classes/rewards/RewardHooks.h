// What the rewards and daily activities need of screens above them: the box rules' rolls, the reward
// pop-ups and the main menu's refreshes. The screens install these when they exist; an empty hook
// means the screen is not there (a main menu not yet made, or a test). Main thread only.
#pragma once

#include <functional>

#include "rewards/RewardItem.h"

struct RewardHooks {
    /// Appends the rewards of a box of the type rolled at the band (the box rules).
    std::function<void(int boxType, int band, RewardList& outRewards)> rollBoxRewards;
    /// The box tier of the player's best stage (the box rules).
    std::function<int()> bestStageTier;
    /// Shows the reward pop-up on the main menu at the z-order; the pop-up grants what it shows.
    std::function<void(const RewardList& rewards, int zOrder)> showRewardPopup;
    /// Shows the box-opening pop-up on the main menu at the z-order; it grants what it shows.
    std::function<void(int boxType, int tier, int mode, int zOrder)> showOpenBoxPopup;
    /// The main menu's daily red point.
    std::function<void()> updateDayRedPoint;
    /// The main menu's weapon page of a character.
    std::function<void(int roleId)> updateEquipLayer;

    /// The hooks in force.
    static const RewardHooks& get();
    /// Replaces them all (an empty set when the screens go).
    static void set(RewardHooks hooks);
};
