#include "rewards/RewardsFixture.h"

#include "base/TextJoin.h"
#include "data/ParamMgr.h"
#include "data/TableSet.h"

void RewardsTest::SetUp() {
    ManagerTest::SetUp();
    table_test::TableSizes sizes;
    sizes.shopItems = 16;
    table_test::writeTables(_bundle,
                            {{"jsonb/shopitem.b", table_test::makeTables(sizes)["jsonb/shopitem.b"]}});
    ASSERT_TRUE(ParamMgr::getInstance()->loadShopItems());
    RewardHooks::set(RewardHooks{});
    _log.takeLines();
}

void RewardsTest::TearDown() {
    RewardHooks::set(RewardHooks{});
    ManagerTest::TearDown();
}

void RewardsTest::recordHooks() {
    RewardHooks hooks;
    hooks.rollBoxRewards = [this](int type, int band, RewardList& out) {
        calls.push_back(tessel::joinText("roll ", type, " band ", band));
        out.push_back(RewardItem{-100, type, 0, 0});
    };
    hooks.bestStageTier = [] { return 3; };
    hooks.showRewardPopup = [this](const RewardList& rewards, int z) {
        std::string text = tessel::joinText("popup z", z);
        for (const RewardItem& reward : rewards) {
            text += tessel::joinText(" ", reward.itemId, "x", reward.count);
        }
        calls.push_back(text);
    };
    hooks.showOpenBoxPopup = [this](int type, int tier, int mode, int z) {
        calls.push_back(tessel::joinText("openbox ", type, " tier ", tier, " mode ", mode, " z", z));
    };
    hooks.updateDayRedPoint = [this] { calls.push_back("redpoint"); };
    hooks.updateEquipLayer = [this](int role) { calls.push_back(tessel::joinText("equip ", role)); };
    RewardHooks::set(hooks);
}
