/*
 * Keeps one shared set of hooks, empty until set replaces it whole.
 */
#include "rewards/RewardHooks.h"

#include <utility>

namespace {
RewardHooks s_hooks;
}

const RewardHooks& RewardHooks::get() {
    return s_hooks;
}

void RewardHooks::set(RewardHooks hooks) {
    s_hooks = std::move(hooks);
}
