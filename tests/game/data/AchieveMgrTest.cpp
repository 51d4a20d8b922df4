// The achievement tracker over the process's save data (a fresh store in a scratch folder).
#include "data/AchieveMgr.h"

#include <gtest/gtest.h>

#include "data/UserData.h"
#include "ground/GameSingleton.h"
#include "platform/FileUtils.h"
#include "storage/QxLocalStorage.h"
#include "storage/SaveTestSupport.h"

namespace {

class AchieveMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        tessel::FileUtils::getInstance()->setWritablePath(dir.file(""));
        UserData::destroyInstance();
        GameSingletons::resetAll();
        // As the application wires it: the tracker counts the gold gains of each save data made.
        UserData::setInstanceSetup([this](UserData& made) { achieve->countGoldGainsOf(made); });
        data = UserData::getInstance();
    }
    void TearDown() override {
        UserData::setInstanceSetup(nullptr);
        UserData::destroyInstance();
        GameSingletons::resetAll();
        qxLocalStorageFree();
    }
    save_test::ScratchDir dir;
    UserData* data = nullptr;
    AchieveMgr* achieve = AchieveMgr::getInstance();
};

TEST_F(AchieveMgrTest, ClaimsFollowTheTargetsAndTheThirdEntryStaysAfterTheLast) {
    EXPECT_TRUE(data->loadSucceeded());
    EXPECT_EQ(achieve->getClaimableCount(), 0);
    struct Row {
        int kind;
        int32_t progress;
        int claimsPossible;
        int32_t targetAfter;
    };
    const Row rows[] = {
        {4, 1, 1, 10},  // one boss: claimable at once, then 10
        {2, 25, 2, 40}, // weapons: 10 and 20 in a row, then waits for 40
        {0, 500000, 3, 500000},
        {3, 19, 0, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        achieve->addProgress(row.kind, row.progress, false);
        int claims = 0;
        while (achieve->isClaimable(row.kind)) {
            achieve->claim(row.kind);
            ++claims;
        }
        EXPECT_EQ(claims, row.claimsPossible);
        EXPECT_EQ(achieve->getTarget(row.kind), row.targetAfter);
    }
    EXPECT_EQ(achieve->getLevel(0), 3);
    EXPECT_EQ(achieve->getReward(0), 10);
    achieve->addProgress(0, 1000000, false);
    EXPECT_FALSE(achieve->isClaimable(0));
}

TEST_F(AchieveMgrTest, GoldGainsCountAndSavedProgressSurvivesANewLoad) {
    data->addGold(300);
    data->addGold(0);
    data->addGold(-100);
    EXPECT_EQ(achieve->getProgress(0), 300);
    achieve->addProgress(4, 1, true);
    EXPECT_FALSE(qxLocalStorageIsInit());
    achieve->addProgress(1, 2, false);
    UserData::destroyInstance();
    data = UserData::getInstance();
    EXPECT_EQ(achieve->getProgress(0), 300); // written by the saving call of kind 4
    EXPECT_EQ(achieve->getProgress(4), 1);
    EXPECT_EQ(achieve->getProgress(1), 0); // never saved
    achieve->addProgress(1, INT32_MAX, false);
    achieve->addProgress(1, 5, false);
    EXPECT_EQ(achieve->getProgress(1), INT32_MAX);
    EXPECT_EQ(achieve->getProgress(9), 0);
}

} // namespace
