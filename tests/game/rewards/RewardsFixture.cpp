/*
 * Gives the tests sixteen shop items and, on request, a menu that turns what it is shown into
 * text. The menu's own calls and the pop-up callback append to one list, so the list keeps the
 * order in which things happened.
 */
#include "rewards/RewardsFixture.h"

#include "base/TextJoin.h"
#include "data/ParamMgr.h"
#include "data/TableSet.h"
#include "data/UserData.h"

void RewardsTest::SetUp() {
    ManagerTest::SetUp();
    table_test::TableSizes sizes;
    sizes.shopItems = 16;
    table_test::writeTables(_bundle,
                            {{"jsonb/shopitem.b", table_test::makeTables(sizes)["jsonb/shopitem.b"]}});
    ASSERT_TRUE(ParamMgr::getInstance()->loadShopItems());
    // Drops what the setup logged, so a test finds only its own lines.
    _log.takeLines();
}

void RewardsTest::TearDown() {
    // Goes first, taking its pop-ups along before the base teardown.
    menu.reset();
    ManagerTest::TearDown();
}

void RewardsTest::recordHooks() {
    menu = std::make_unique<RecordingMenu>(&calls);
    // The best stage is one of tier 3.
    UserData::getInstance()->current().maxPos = 64;
    menu->onPopup = [this](PopRewardLayer* popup, int z) {
        if (popup->isOpenBox()) {
            calls.push_back(tessel::joinText("openbox ", popup->boxType(), " tier ", popup->boxLevel(),
                                             " mode ", popup->openMode(), " z", z));
            return;
        }
        std::string text = tessel::joinText("popup z", z);
        for (const RewardItem& reward : popup->rewards()) {
            text += tessel::joinText(" ", reward.itemId, "x", reward.count);
        }
        calls.push_back(text);
    };
}
