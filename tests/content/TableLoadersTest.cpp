// The game's own table loaders over the built bundle: every loader accepts what the build ships (a
// refusal fails with the loader's message), and what they answer holds the places the code reaches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "BundleContract.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "platform/FileUtils.h"
#include "platform/linux/LinuxFileUtils.h"
#include "storage/QxLocalStorage.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace tessel::test {
namespace {

// Loads the built bundle through the game's own singletons and checks what they answer. SetUp()
// points the resource root at the bundle, sends writes to a temporary folder and drops the old
// instances; TearDown() drops them again for the next test. loadAll() runs the loaders on the
// shared ParamMgr, which the tests then query, so each test calls it first. The store box test
// also sets the player's furthest position and reloads one table for each value.
class TableLoaders : public ::testing::Test {
protected:
    void SetUp() override {
        // With an empty path the writable folder would become "/". A fatal failure here makes
        // gtest skip the test body, so no loader runs against it.
        ASSERT_FALSE(_folder.path().empty());
        _writable = _folder.path().string() + "/";
        // Set before getInstance() below builds the new FileUtils, so the root is in place from
        // its first use.
        LinuxFileUtils::setResourceRoot(bundleRoot().string() + "/");
        FileUtils::destroyInstance();
        FileUtils::getInstance()->setWritablePath(_writable);
        UserData::destroyInstance();
        ParamMgr::destroyInstance();
        ResMgr::destroyInstance();
    }
    void TearDown() override {
        // What the loaders autoreleased goes here, not in whichever test runs next.
        PoolManager::getInstance()->getCurrentPool()->clear();
        ParamMgr::destroyInstance();
        ResMgr::destroyInstance();
        UserData::destroyInstance();
        qxLocalStorageFree();
        FileUtils::destroyInstance();
        LinuxFileUtils::setResourceRoot("");
    }
    /// Every loader in the loading scene's order; each refusal fails with the lines it logged.
    void loadAll() {
        LogCapture log;
        ParamMgr* params = ParamMgr::getInstance();
        for (const ParamMgr::Loader& loader : ParamMgr::loaders()) {
            // run is a pointer to a member function of ParamMgr, called here on the shared
            // instance.
            const bool loaded = (params->*loader.run)();
            std::string lines;
            // Taken after each loader, so the lines are reported under the name of the loader that
            // just ran.
            for (const std::string& line : log.takeLines()) {
                lines += line;
            }
            // EXPECT rather than ASSERT, so one refusal does not keep the later loaders from being
            // tried.
            EXPECT_TRUE(loaded) << loader.name << " refused the bundle: " << lines;
            // A loader may return true and still log a complaint about its table; that counts as a
            // failure too.
            EXPECT_EQ(lines.find("tables:"), std::string::npos) << loader.name << ": " << lines;
        }
    }

    // A member of the fixture, so the folder is there before SetUp() and lasts until after
    // TearDown().
    TempFolder _folder{"bundle-tables"};
    std::string _writable;
};

TEST_F(TableLoaders, EveryLoaderAcceptsTheBuiltBundle) {
    loadAll();
    const ParamMgr* params = ParamMgr::getInstance();
    EXPECT_GE(params->stageCount(), 81u);
    EXPECT_EQ(params->skillCount(), 60u);
    EXPECT_EQ(params->equipCount(), 100u);
    EXPECT_GE(params->shopItemCount(), 17u);
    EXPECT_EQ(params->firstSkillId(), 0);
    EXPECT_EQ(params->firstEquipId(), 500);
    EXPECT_EQ(params->firstShopItemId(), 1000);
    // Two stages lie outside the map's positions, under negative ids. The pointers are asserted
    // because the next lines read through them.
    ASSERT_NE(params->getStage(-1), nullptr);
    ASSERT_NE(params->getStage(-2), nullptr);
    EXPECT_FALSE(params->getStage(-1)->waves.empty());
    EXPECT_FALSE(params->getStage(-2)->waves.empty());
    for (int role = 0; role < 5; ++role) {
        // Levels count from 0, so 49 is the last of the 50 in a character's file.
        EXPECT_NE(params->getPlayerLvAttr(role, 49), nullptr) << role;
        EXPECT_FALSE(params->roleSkills()[size_t(role)].empty()) << role;
    }
    for (int task = 0; task < 15; ++task) {
        EXPECT_NE(params->getInstanceTask(task), nullptr) << task;
    }
    // The first 50 ids from firstEquipId() on, half of the 100 pieces counted above.
    for (int weapon = 500; weapon < 550; ++weapon) {
        EXPECT_NE(params->getInsEquip(weapon), nullptr) << weapon;
    }
    for (int grade = 0; grade < 6; ++grade) {
        EXPECT_GE(params->weaponUpgrades()[size_t(grade)].size(), 10u) << grade;
    }
}

TEST_F(TableLoaders, EveryMapPositionHasAStageARewardAndAPlaceName) {
    loadAll();
    const ParamMgr* params = ParamMgr::getInstance();
    for (int position = 0; position < 81; ++position) {
        SCOPED_TRACE(position);
        const StageParam* stage = params->getStage(position);
        ASSERT_NE(stage, nullptr);
        EXPECT_FALSE(stage->waves.empty());
        EXPECT_FALSE(params->getPlaceName(position).empty());
        // ASSERT, because the loop below reads equipLv through this pointer.
        ASSERT_NE(params->getInstanceReward(position), nullptr);
        // The dungeon reward is part 1499 + 10 x character + level: a part of every character.
        for (int character = 0; character < 5; ++character) {
            ItemInfo info;
            EXPECT_TRUE(params->getItemInfo(
                1499 + 10 * character + params->getInstanceReward(position)->equipLv, info));
        }
    }
    // Hard mode's last boss takes its strength from the record after the map's last position.
    EXPECT_NE(params->getStage(81), nullptr);
}

TEST_F(TableLoaders, EveryStoreBoxBandLoadsNineCellsOfStorePageRecords) {
    loadAll();
    ParamMgr* params = ParamMgr::getInstance();
    for (const int maxPos : {0, 10, 19, 32, 41, 48, 64, 72, 80}) {
        SCOPED_TRACE(maxPos);
        // Set before the load, as the band the loader ends up with is compared with the one for
        // this position.
        UserData::getInstance()->current().maxPos = maxPos;
        ASSERT_TRUE(params->loadStoreBoxConfig());
        EXPECT_EQ(params->storeBoxBand(), ParamMgr::storeBoxBandOf(maxPos));
        // Still nine after every reload, so a load has to replace the cells of the band before it,
        // not add to them.
        ASSERT_EQ(params->storeBoxLists().size(), 9u);
        for (const auto& cell : params->storeBoxLists()) {
            ASSERT_FALSE(cell.empty());
            for (const StoreBoxItem& item : cell) {
                // Item ids count from 1: with 40 store page records, 1 to 40 are valid and 0 is
                // not.
                EXPECT_GE(item.itemId, 1);
                EXPECT_LE(size_t(item.itemId), params->storePageItems().size());
            }
        }
    }
}

} // namespace
} // namespace tessel::test
