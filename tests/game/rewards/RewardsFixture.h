// Rewards and daily activities over the managers' fixture: shop items 1000..1015 in the tables, and the
// screens' hooks recorded as text (reset around each test).
#pragma once

#include <string>
#include <vector>

#include "data/ManagerFixture.h"
#include "rewards/RewardHooks.h"

class RewardsTest : public ManagerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Installs hooks that write what they were asked into `calls`: "popup z10 -102x2 1004x1",
    /// "openbox 2 tier 3 mode 1 z10", "redpoint", "equip 2", "roll 6 band 0".
    void recordHooks();
    /// Drops the managers and reads the save back from the file, as a new run does.
    void reload() { dropManagers(); }

    std::vector<std::string> calls;
};
