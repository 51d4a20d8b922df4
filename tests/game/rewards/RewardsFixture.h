// Rewards and daily activities over the managers' fixture: shop items 1000..1015 in the tables, and
// what the rewards show on a main menu and ask of it recorded as text (reset around each test).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/ManagerFixture.h"
#include "rewards/RecordingMenu.h"

class RewardsTest : public ManagerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Makes a main menu that writes what it was shown and asked into `calls`: "popup z10 -102x2
    /// 1004x1", "openbox 2 tier 3 mode 1 z10", "redpoint", "equip 2".
    void recordHooks();
    /// Drops the managers and reads the save back from the file, as a new run does.
    void reload() { dropManagers(); }

    std::vector<std::string> calls;
    std::unique_ptr<RecordingMenu> menu;
};
