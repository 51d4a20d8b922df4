// The colour-stone drops under scripted rolls: nothing before the last boss or for an owned stone or an
// event outside 0..9, the roll bounds, the strength events, the stone in the bag after a reload even
// without its pop-up, a full bag giving none, the strength events at their goals, and the waiting stones
// shown together in one pop-up on the main menu.
#include "scenes/NewWorldStoneDrop.h"
#include "mainmenu/StandInMenu.h"

#include <gtest/gtest.h>

#include "data/BagMgr.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "ground/GameSingleton.h"
#include "mainmenu/MainLayer.h"
#include "rewards/PopRewardLayer.h"
#include "scenes/ScreenTestSupport.h"

using namespace tessel;

namespace {

// Drives the drop rules with scripted random numbers and checks the outcome in the owned flags of
// the save, in the bag and in the count of stones waiting for their pop-up. A test first brings
// the save into the state it needs, then scripts the roll, then calls tryDrop with an event
// number, which is also the index of the stone in newMapOpen. The strength events take no roll and
// are tested against the weapon bonus kept in the save.
class NewWorldStoneDropTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        BagMgr::destroyInstance(); // the bag is no game singleton: a previous test's would stay
    }
    void TearDown() override {
        // Rolls that a test scripted but did not use are dropped here, so that they do not reach
        // the next test.
        scriptRandomInts({});
        BagMgr::destroyInstance();
        ScreenTest::TearDown();
    }
    static void beatLastBoss() {
        UserData::getInstance()->current().isPassBoss[NewWorldStoneDrop::kLastBossStage] = 1;
    }
    static NewWorldStoneDrop* drops() { return NewWorldStoneDrop::getInstance(); }
    // Counts slots holding the stone item over five pages of fourteen, not the size of a stack, so
    // six stones count as six only when each has a slot of its own.
    static int stonesInBag() {
        int count = 0;
        for (int page = 0; page < 5; ++page) {
            for (int slot = 0; slot < 14; ++slot) {
                count += BagMgr::getInstance()->getItem(slot, page) == NewWorldStoneDrop::kStoneItem ? 1 : 0;
            }
        }
        return count;
    }
};

TEST_F(NewWorldStoneDropTest, NothingBeforeTheLastBossForAnOwnedStoneOrOutsideTheTen) {
    // A roll of 1 lies below each bound in the table of the next test, so a refusal here cannot
    // come from the roll.
    scriptRandomInts({1, 1, 1});
    EXPECT_FALSE(drops()->tryDrop(0, false)); // boss not beaten
    beatLastBoss();
    EXPECT_FALSE(drops()->tryDrop(10, false));
    EXPECT_FALSE(drops()->tryDrop(-1, false));
    UserData::getInstance()->current().newMapOpen[1] = 7; // any non-zero flag is owned
    EXPECT_TRUE(drops()->isStoneOwned(1));
    EXPECT_FALSE(drops()->tryDrop(1, false));
    EXPECT_EQ(stonesInBag(), 0);
    EXPECT_EQ(drops()->waiting(), 0);
}

TEST_F(NewWorldStoneDropTest, EachRolledEventGivesBelowItsBoundAndOnlyOnce) {
    beatLastBoss();
    struct Case {
        int event, bound;
    };
    // Events 3 to 6 are absent because they give at a strength goal instead of by a roll.
    for (const Case& c : {Case{0, 30}, Case{1, 20}, Case{2, 15}, Case{7, 50}, Case{8, 10}, Case{9, 20}}) {
        SCOPED_TRACE(c.event);
        // The bound itself gives nothing and the number below it gives the stone: for event 8, a
        // roll of 10 fails and 9 succeeds.
        scriptRandomInts({c.bound});
        EXPECT_FALSE(drops()->tryDrop(c.event, false));
        EXPECT_FALSE(drops()->isStoneOwned(c.event));
        scriptRandomInts({c.bound - 1});
        EXPECT_TRUE(drops()->tryDrop(c.event, false));
        EXPECT_TRUE(drops()->isStoneOwned(c.event));
        // This roll would win, so the refusal comes from the stone being owned already.
        scriptRandomInts({1});
        EXPECT_FALSE(drops()->tryDrop(c.event, false));
    }
    EXPECT_EQ(drops()->waiting(), 6);
    EXPECT_EQ(stonesInBag(), 6);
}

TEST_F(NewWorldStoneDropTest, AStoneGivenWithoutItsPopUpIsInTheBagAfterAReload) {
    beatLastBoss();
    scriptRandomInts({1});
    ASSERT_TRUE(drops()->tryDrop(7, false));
    // The game quits before the pop-up: everything is read again from the save file.
    GameSingletons::resetAll();
    UserData::destroyInstance();
    BagMgr::destroyInstance();
    EXPECT_EQ(stonesInBag(), 1);
    EXPECT_TRUE(NewWorldStoneDrop::getInstance()->isStoneOwned(7));
    // The waiting list does not survive the reload, so the pop-up is lost, but the stone and its
    // flag are not.
    EXPECT_EQ(NewWorldStoneDrop::getInstance()->waiting(), 0);
}

TEST_F(NewWorldStoneDropTest, AFullBagGivesNoStoneAndTheEventRollsAgain) {
    beatLastBoss();
    for (int page = 0; page < 5; ++page) {
        for (int slot = 0; slot < 14; ++slot) {
            // The page is the last argument, after the slot and the item. All 70 slots are filled,
            // so no stone can find room.
            BagMgr::getInstance()->setItem(slot, 1001, page);
        }
    }
    scriptRandomInts({1});
    EXPECT_FALSE(drops()->tryDrop(0, false));
    // The refusal must leave the flag unset, or the event could never give its stone later.
    EXPECT_FALSE(drops()->isStoneOwned(0));
    // Item -1 empties slot 3 of page 2, the one free slot, so the stone has to land exactly there.
    BagMgr::getInstance()->setItem(3, -1, 2);
    scriptRandomInts({1});
    EXPECT_TRUE(drops()->tryDrop(0, false));
    EXPECT_EQ(BagMgr::getInstance()->getItem(3, 2), NewWorldStoneDrop::kStoneItem);
}

TEST_F(NewWorldStoneDropTest, TwoStonesOfAnEndlessRunShowInOnePopUpThatGrantsNothingAgain) {
    // The menu has to be running before showReward, because the pop-up is looked for among the
    // children of MainLayer.
    show(StandInMenu::createScene());
    MainLayer* menu = MainLayer::getInstance();
    ASSERT_NE(menu, nullptr);
    beatLastBoss();
    scriptRandomInts({1, 1});
    ASSERT_TRUE(drops()->tryDrop(7, false));
    ASSERT_TRUE(drops()->tryDrop(9, false));
    drops()->showReward();
    step();
    int popups = 0;
    for (Node* child : menu->getChildren()) {
        if (auto* popup = dynamic_cast<PopRewardLayer*>(child)) {
            ++popups;
            EXPECT_EQ(popup->getLocalZOrder(), 10);
            // Two stones make two entries of one each, not one entry with a count of two.
            ASSERT_EQ(popup->rewards().size(), 2u);
            for (const RewardItem& entry : popup->rewards()) {
                EXPECT_EQ(entry.itemId, NewWorldStoneDrop::kStoneItem);
                EXPECT_EQ(entry.count, 1);
            }
        }
    }
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(drops()->waiting(), 0);
    // Both stones went into the bag when they dropped; a count above two would mean that the
    // pop-up had granted them again.
    EXPECT_EQ(stonesInBag(), 2);
    drops()->showReward(); // nothing waits: no second pop-up
    step();
    popups = 0;
    for (Node* child : menu->getChildren()) {
        popups += dynamic_cast<PopRewardLayer*>(child) ? 1 : 0;
    }
    EXPECT_EQ(popups, 1);
}

} // namespace

namespace {

// Adds nothing to the fixture: the test gets a suite name of its own and keeps the set-up,
// tear-down and helpers of the drop tests.
class NewWorldStrengthTest : public NewWorldStoneDropTest {};

TEST_F(NewWorldStrengthTest, TheStrengthEventsGiveAtTheirGoalWithoutARoll) {
    // The set-up destroys ParamMgr before each test, so the level and weapon tables must be loaded
    // before they are read below.
    ASSERT_TRUE(ParamMgr::getInstance()->loadAll());
    beatLastBoss();
    struct Case {
        int event, roleId, value, goal; // value: 0 attack with the weapon's first, 3 hpadd with its fourth
    };
    for (const Case& c : {Case{3, 0, 0, 500}, Case{4, 1, 0, 460}, Case{5, 2, 0, 480}, Case{6, 3, 3, 450}}) {
        SCOPED_TRACE(c.event);
        UserData* save = UserData::getInstance();
        const PlayerLvAttr* level =
            ParamMgr::getInstance()->getPlayerLvAttr(c.roleId, save->getPlayerLv(c.roleId));
        ASSERT_NE(level, nullptr);
        const EquipParam* weapon = WeaponMgr::getInstance()->getEquippedWeapon(c.roleId);
        ASSERT_NE(weapon, nullptr);
        const int levelValue = c.value == 3 ? level->hpAdd : level->attack;
        // A reference into the save's current record, so the changes below are what tryDrop sees.
        // The row is the weapon id counted from kFirstWeaponId, the column is 0 or 3 from the
        // case.
        int32_t& bonus =
            save->current().weaponAttack[weapon->id - WeaponMgr::kFirstWeaponId][size_t(c.value)];
        // Level value and bonus add up to one below the goal. With a goal of 500 and a level
        // attack of 120, for example, the bonus is 379 and the sum 499; one more reaches 500, and
        // reaching the goal is enough.
        bonus = c.goal - levelValue - 1;
        EXPECT_FALSE(drops()->tryDrop(c.event, false));
        bonus += 1;
        EXPECT_TRUE(drops()->tryDrop(c.event, false));
    }
    EXPECT_EQ(drops()->ownedCount(), 4);
}

} // namespace
