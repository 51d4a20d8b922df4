// The bag over a fresh save for each case: the bag-full and changed flags at the last slot, the move
// kinds, filling the equipped slots, taking new skills and weapons out page by page, range-checked
// slots, a damaged save, and what a new process reads back.
#include "data/BagMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/TextJoin.h"
#include "data/ManagerFixture.h"
#include "data/SkillEquipMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "ground/GameSingleton.h"

namespace {

class BagMgrTest : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        page = ListeningPage::create("bag", &heard);
    }
    BagMgr* bag() { return BagMgr::getInstance(); }
    SaveRecord& record() { return UserData::getInstance()->current(); }
    /// Fills the first `count` bag slots of the save with shop item 1000 before the bag loads.
    void fillSaved(int count) {
        for (int position = 0; position < count; ++position) {
            record().itemPosConfig[position / 14][position % 14] = 1000;
        }
    }

    std::vector<std::string> heard;
    ListeningPage* page = nullptr;
};

// The game's one reset drops the bag, skill, weapon and roster managers with the others, so a test (or
// a new run) never meets the listeners and state a previous one left in them.
TEST_F(BagMgrTest, TheGamesResetDropsTheItemManagersWithTheOtherSingletons) {
    page->listen();
    EXPECT_GE(bag()->addItem(1001), 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"bag bag 1001,1,0,0"}));
    GameSingletons::resetAll();
    EXPECT_EQ(GameSingletons::liveCount(), 0);
    heard.clear();
    EXPECT_GE(bag()->addItem(1002), 0);
    EXPECT_TRUE(heard.empty()) << "the fresh bag has none of the old one's listeners";
    EXPECT_GT(GameSingletons::liveCount(), 0) << "the fresh bag is listed for the next reset";
}

TEST_F(BagMgrTest, TheFlagsFollowTheLastFreeSlot) {
    struct Row {
        const char* name;
        int taken; // bag slots taken before loading
        bool fullAtLoad;
        int added; // what addItem(1001) returns
        bool fullAfter;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"an empty bag", 0, false, 0, false, {"bag bag 1001,1,0,0"}},
        {"the slot before the last", 68, false, 12, false, {"bag bag 1001,1,12,4"}},
        {"the very last free slot succeeds and sets the flag", 69, false, 13, true, {"bag bag 1001,1,13,4"}},
        {"a full bag refuses without a call", 70, true, -1, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        startNewSave();
        fillSaved(row.taken);
        EXPECT_EQ(bag()->isBagFull(), row.fullAtLoad);
        heard.clear();
        page->listen();
        EXPECT_EQ(bag()->addItem(1001), row.added);
        EXPECT_EQ(bag()->isBagFull(), row.fullAfter);
        EXPECT_EQ(bag()->isChanged(), row.added != -1);
        EXPECT_EQ(heard, row.expected);
        bag()->removeItem(14, 0); // an equipped slot leaves the flag as it is
        EXPECT_EQ(bag()->isBagFull(), row.fullAfter);
        bag()->removeItem(5, 2);
        EXPECT_FALSE(bag()->isBagFull());
    }
    startNewSave();
    bag()->setItem(3, 1002, 0);
    EXPECT_EQ(bag()->putItemAt(1000, 3, 0), -1); // a taken slot marks the bag full though it is not
    EXPECT_TRUE(bag()->isBagFull());
    EXPECT_EQ(bag()->getItem(3, 0), 1002);
    EXPECT_EQ(bag()->putItemAt(1000, 4, 1), 4);
    EXPECT_EQ(bag()->getItem(4, 1), 1000);
}

TEST_F(BagMgrTest, MovesSwapSlotsAndReportTheirKind) {
    struct Row {
        int from, to, page;
        int kind;
        int fromAfter, toAfter; // the ids in the two slots afterwards
    };
    // Slot 3 of each page holds 1000 + page, slot 1 of page 0 holds 1010, equipped slot 0 holds 1020.
    const Row rows[] = {
        {3, 15, 2, 1, -1, 1002},   // bag to an empty equipped slot
        {14, 3, 2, 2, 1002, 1020}, // equipped to bag
        {1, 3, 0, 0, 1000, 1010},  // within a page
        {14, 17, 4, 3, -1, 1020},  // equipped to equipped, the page ignored
        {16, 3, 1, 2, 1001, -1},   // an empty equipped slot to a bag slot
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.from) + " to " + std::to_string(row.to));
        startNewSave();
        for (int p = 0; p < 5; ++p) {
            record().itemPosConfig[p][3] = 1000 + p;
        }
        record().itemPosConfig[0][1] = 1010;
        record().equipConfig[0] = 1020;
        heard.clear();
        page->listen();
        bag()->moveItem(row.from, row.to, row.page);
        EXPECT_EQ(bag()->getItem(row.from, row.page), row.fromAfter);
        EXPECT_EQ(bag()->getItem(row.to, row.page), row.toAfter);
        const std::string move =
            tessel::joinText("bag move ", row.from, ",", row.to, ",", row.page, ",", row.kind);
        EXPECT_EQ(heard, std::vector<std::string>{move});
        EXPECT_FALSE(bag()->isChanged());
        EXPECT_EQ(UserData::getInstance()->saved().itemPosConfig[0][1],
                  bag()->getItem(1, 0)); // saved at once
    }
}

TEST_F(BagMgrTest, EmptyEquippedSlotsTakeTheBagsShopItemsInOrder) {
    record().equipConfig[1] = 1003;
    record().itemPosConfig[0][0] = 2;   // a skill
    record().itemPosConfig[0][1] = 501; // a weapon
    record().itemPosConfig[1][5] = 1001;
    page->listen();
    bag()->fillEquipSlots();
    EXPECT_EQ(bag()->getItem(14, 0), 1001);
    EXPECT_EQ(bag()->getItem(15, 0), 1003);
    EXPECT_EQ(bag()->getItem(16, 0), -1); // only one shop item: the second empty slot stays empty
    EXPECT_EQ(bag()->getItem(5, 1), -1);
    EXPECT_EQ(heard, std::vector<std::string>{"bag move 5,14,1,1"});
}

TEST_F(BagMgrTest, NewSkillsAndWeaponsAreTakenOutOneCopyPerPage) {
    grant("itemid_good_weapon_500");
    const int pages[5][3] = {
        {2, 500, 1000},  // a new skill, an owned weapon, a shop item
        {505, 505, 777}, // two copies of a new weapon, an id of no weapon
        {99, 1500, -1},  // a skill in no list, a weapon part
        {2, 505, -1},    {-1, -1, -1},
    };
    for (int p = 0; p < 5; ++p) {
        for (int s = 0; s < 3; ++s) {
            record().itemPosConfig[p][s] = pages[p][s];
        }
    }
    page->listen();
    EXPECT_EQ(bag()->takeNewItem(), 2);
    EXPECT_FALSE(SkillEquipMgr::getInstance()->isSkillLocked(2));
    EXPECT_EQ(bag()->getItem(0, 0), -1);
    EXPECT_EQ(bag()->getItem(0, 3), -1);
    EXPECT_EQ(bag()->takeNewItem(), 505);
    EXPECT_TRUE(WeaponMgr::getInstance()->isWeaponOwned(505));
    EXPECT_EQ(bag()->getItem(0, 1), -1);
    EXPECT_EQ(bag()->getItem(1, 1), 505); // the second copy of the page stays
    EXPECT_EQ(bag()->getItem(1, 3), -1);
    EXPECT_EQ(bag()->takeNewItem(), -1);
    EXPECT_EQ(bag()->getItem(1, 0), 500);
    EXPECT_EQ(bag()->getItem(2, 1), 777);
    EXPECT_EQ(bag()->getItem(0, 2), 99);
    EXPECT_EQ(heard, (std::vector<std::string>{"bag skill 0,2,2", "bag bag 2,-1,0,0", "bag bag 2,-1,0,3",
                                               "bag weapon 0,505,2", "bag bag 505,-1,0,1",
                                               "bag weapon 0,505,2", "bag bag 505,-1,1,3"}));
}

TEST_F(BagMgrTest, ItemClassesAndPartGrades) {
    const std::pair<int, int> classes[] = {{0, 1},    {499, 1},     {500, 2},    {999, 2},  {1000, 0},
                                           {1499, 0}, {1500, 3},    {1999, 3},   {2000, 0}, {20001, 0},
                                           {-1, -1},  {-101, -101}, {-102, -102}};
    for (const auto& [id, kind] : classes) {
        EXPECT_EQ(BagMgr::getItemClass(id), kind) << id;
    }
    const std::pair<int, int> grades[] = {{1500, 0}, {1502, 0}, {1503, 1}, {1505, 1}, {1506, 2},
                                          {1508, 2}, {1519, 3}, {1549, 3}, {1000, 0}};
    for (const auto& [id, grade] : grades) {
        EXPECT_EQ(BagMgr::getPartsGrade(id), grade) << id;
    }
    EXPECT_TRUE(loggedLineWith({"1000 is no weapon part"}));
}

TEST_F(BagMgrTest, SlotsAndPagesOutOfRangeChangeNothing) {
    record().itemPosConfig[4][13] = 1004;
    page->listen();
    const std::pair<int, int> outside[] = {{18, 0}, {-1, 0}, {3, 5}, {3, -1}, {100, 100}};
    for (const auto& [slot, p] : outside) {
        SCOPED_TRACE(std::to_string(slot) + " of " + std::to_string(p));
        EXPECT_EQ(bag()->getItem(slot, p), -1);
        bag()->setItem(slot, 1001, p);
        EXPECT_EQ(bag()->putItemAt(1001, slot, p), -1);
        bag()->removeItem(slot, p);
        bag()->moveItem(slot, 13, p);
        bag()->moveItem(13, slot, p);
        EXPECT_TRUE(loggedLineWith({"bag: "}));
    }
    EXPECT_EQ(bag()->putItemAt(1001, 15, 0), -1); // equipped slots are not put into
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(bag()->hasItem(1001));
    EXPECT_EQ(bag()->getItem(13, 4), 1004);
    EXPECT_FALSE(bag()->isChanged());
    EXPECT_FALSE(bag()->isBagFull());
}

TEST_F(BagMgrTest, ADamagedSaveLoadsMended) {
    record().itemPosConfig[0][0] = -100; // gold never lies in the bag
    record().itemPosConfig[0][1] = 1001;
    record().itemPosConfig[3][7] = 4242; // unknown ids stay where they are
    record().equipConfig[0] = 1002;
    record().equipConfig[1] = 520; // a weapon
    record().equipConfig[2] = -5;
    EXPECT_EQ(bag()->getItem(0, 0), 520); // back into the first free bag slot
    EXPECT_EQ(bag()->getItem(14, 0), 1002);
    EXPECT_EQ(bag()->getItem(15, 0), -1);
    EXPECT_EQ(bag()->getItem(16, 0), -1);
    EXPECT_EQ(bag()->getItem(7, 3), 4242);
    const std::vector<std::string> lines = _log.takeLines();
    EXPECT_EQ(lines.size(), 3u);
    std::string all;
    for (const std::string& line : lines) {
        all += line;
    }
    EXPECT_NE(all.find("holds -100; read as empty"), std::string::npos);
    EXPECT_NE(all.find("holds 520, no shop item; moved into the bag"), std::string::npos);
    EXPECT_NE(all.find("holds -5, no shop item; dropped"), std::string::npos);
}

TEST_F(BagMgrTest, PutsMovesAndRemovalsSurviveANewProcess) {
    bag()->addItem(1000);
    bag()->addItem(1001);
    bag()->addItem(1002);
    bag()->save();
    bag()->moveItem(1, 16, 0);
    bag()->removeItem(2, 0);
    bag()->putItemAt(1003, 9, 4);
    bag()->save();
    const std::string text = inFreshProcess([] {
        BagMgr* b = BagMgr::getInstance();
        std::string seen;
        for (const auto& [slot, page] :
             std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {16, 0}, {9, 4}}) {
            seen += std::to_string(b->getItem(slot, page)) + " ";
        }
        return seen;
    });
    EXPECT_EQ(text, "1000 -1 -1 1001 1003 ");
}

} // namespace
