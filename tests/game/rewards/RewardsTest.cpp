// Granting each kind of reward into a fresh save and reading it back, the rewards that find no room,
// the icons, the weekly ranking reward's box by place, the gift-code sets and the dark-mask skills.
#include "rewards/Rewards.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "rewards/BoxRules.h"

#include <gtest/gtest.h>

#include "data/BagMgr.h"
#include "data/SkillEquipMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "rewards/RewardsFixture.h"

namespace {

// Looked up at each call because reload() drops the managers; a reference kept from before it must
// not be used afterwards.
SaveRecord& record() {
    return UserData::getInstance()->current();
}

TEST_F(RewardsTest, EachKindOfRewardIsGrantedAndSaved) {
    recordHooks();
    record().boxLayerType[0] = 1; // slot 0 taken
    UserData::getInstance()->saveAll(true);
    const int32_t gold = UserData::getInstance()->getGold();
    EXPECT_EQ(giveRewardItem(-100, 25, 0, false), 0);
    EXPECT_EQ(giveRewardItem(-101, 7, 0, false), 0);
    EXPECT_EQ(giveRewardItem(-102, 4, 0, false), 0);
    // Box ids are 20000 plus the type, so this is a type 2 box of level 3. Slot 0 is taken, and it
    // goes to slot 1.
    EXPECT_EQ(giveRewardItem(20002, 1, 3, false), 0);
    // Weapon parts are stored at id - 1500: five of 1523 end up in weaponPartsNum[23].
    EXPECT_EQ(giveRewardItem(1523, 5, 0, false), 0);
    EXPECT_EQ(giveRewardItem(-5, 1, 0, false), 0);
    EXPECT_EQ(giveRewardItem(2, 9, 0, false), 0);   // a skill: once, whatever the count
    EXPECT_EQ(giveRewardItem(512, 9, 0, false), 0); // a weapon
    // The only grant here that passes true. The reload that follows must find the earlier grants
    // in the file as well.
    EXPECT_EQ(giveRewardItem(1004, 3, 0, true), 0);
    // Of all these grants only one asks the menu for anything: a refresh of character 2's equip
    // layer.
    EXPECT_EQ(calls, (std::vector<std::string>{"equip 2"}));

    reload();
    EXPECT_EQ(UserData::getInstance()->getGold(), gold + 25);
    EXPECT_EQ(UserData::getInstance()->getCrystal(), 7);
    EXPECT_EQ(record().tiliNum, 4);
    EXPECT_EQ(record().boxLayerType[0], 1);
    EXPECT_EQ(record().boxLayerType[1], 2);
    EXPECT_EQ(record().boxLayerTypeLv[1], 3);
    EXPECT_EQ(record().weaponPartsNum[23], 5);
    EXPECT_EQ(UserData::getInstance()->getItemCount("itemid_good_skill_2", true), 1);
    EXPECT_EQ(UserData::getInstance()->getItemCount("itemid_good_weapon_512", true), 1);
    EXPECT_FALSE(SkillEquipMgr::getInstance()->isSkillLocked(2));
    EXPECT_TRUE(WeaponMgr::getInstance()->isWeaponOwned(512));
    // Items do not stack: three of 1004 fill three bag slots, and the fourth stays empty, which
    // reads as -1.
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(BagMgr::getInstance()->getItem(slot, 0), 1004) << "slot " << slot;
    }
    EXPECT_EQ(BagMgr::getInstance()->getItem(3, 0), -1);
}

TEST_F(RewardsTest, WhatFindsNoRoomIsCountedAndLogged) {
    for (int slot = 0; slot < save_counts::kBoxSlots; ++slot) {
        // Type 0 is a real box, so a zero here means the slot is taken, not free.
        record().boxLayerType[slot] = 0;
    }
    // Fills the bag up to its last two positions. The record is indexed by row and then column, 14
    // to a row, so position 15 is [1][1].
    for (int position = 0; position < BagMgr::kBagSlots - 2; ++position) {
        record().itemPosConfig[position / 14][position % 14] = 1000;
    }
    // The result is the number that found no room, so 0 is a full success for a known id.
    EXPECT_EQ(giveRewardItem(20001, 1, 0, false), 1);
    EXPECT_TRUE(loggedLineWith({"reward", "20001", "no room"}));
    // Two of the five fit and the other three are returned.
    EXPECT_EQ(giveRewardItem(1004, 5, 0, true), 3);
    EXPECT_TRUE(loggedLineWith({"reward", "3 of item 1004"}));
    EXPECT_EQ(giveRewardItem(1004, 2000000000, 0, false), 2000000000); // bounded by the bag, not the count
    // Returns 0 because nothing was turned away for lack of room; only the log tells that nothing
    // was granted.
    EXPECT_EQ(giveRewardItem(1560, 5, 0, false), 0);                   // a part of no weapon grants nothing
    EXPECT_TRUE(loggedLineWith({"reward", "1560"}));
    reload();
    // getItem() takes the column first: column 13 of row 4 is position 4 x 14 + 13 = 69.
    EXPECT_EQ(BagMgr::getInstance()->getItem(13, 4), 1004);
    EXPECT_TRUE(BagMgr::getInstance()->isBagFull());
}

TEST_F(RewardsTest, IconsComeFromTheIdOrTheItemTables) {
    // A box's icon name ends in its type, id - 20000. Item 1004 needs the shop table that SetUp()
    // loads.
    const std::pair<int, const char*> rows[] = {
        {20000, "boxlayer_boxicon_0.png"}, {20003, "boxlayer_boxicon_3.png"}, {-102, "com_icon_jingqi.png"},
        {-101, "com_crystal.png"},         {-100, "com_goldbag.png"},         {1004, "item_4.png"},
    };
    for (const auto& [id, icon] : rows) {
        SCOPED_TRACE(id);
        EXPECT_EQ(getRewardIconName(id), icon);
    }
}

TEST_F(RewardsTest, TheWeeklyRankingRewardIsABoxByPlaceRolledAtBandZero) {
    // The shared setup does not load the box tables, and the rolls need them.
    ASSERT_TRUE(ParamMgr::getInstance()->loadBoxConfig());
    // The box type rolled, -1 for none: the same draws give what the box rules roll for it at band 0.
    const std::pair<int, int> rows[] = {
        {-3, 5}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {100, 5}, {101, 4}, {1000, 4}, {1001, -1},
    };
    for (const auto& [rank, box] : rows) {
        SCOPED_TRACE(rank);
        // A reward already in the list shows that the roll appends and does not clear.
        RewardList rewards{RewardItem{7, 1, 0, 0}};
        fixRandomSeed(11);
        rollRankRewards(rank, rewards);
        if (box >= 0) {
            RewardList rolled;
            // The same seed again, so that this roll sees the same draws as the one inside
            // rollRankRewards().
            fixRandomSeed(11);
            BoxRules::rollRewards(box, 0, rolled);
            // An empty roll would leave nothing to compare, and the row would prove nothing.
            ASSERT_FALSE(rolled.empty());
            ASSERT_EQ(rewards.size(), rolled.size() + 1); // appended after what the list held
            EXPECT_EQ(rewards[0].itemId, 7);
            for (size_t k = 0; k < rolled.size(); ++k) {
                EXPECT_EQ(rewards[k + 1].itemId, rolled[k].itemId);
                EXPECT_EQ(rewards[k + 1].count, rolled[k].count);
            }
        } else {
            EXPECT_EQ(rewards.size(), 1u);
        }
    }
    // Ends the fixed seed so that it does not carry over into later tests.
    releaseRandomSeed();
}

TEST_F(RewardsTest, GiftCodeSetsAndDarkMaskSkills) {
    // Indexed by gift type. Types 0 and 9 lie just outside the sets and must add nothing.
    const size_t sizes[] = {0, 5, 5, 5, 1, 3, 3, 3, 3, 0};
    for (int type = 0; type <= 9; ++type) {
        SCOPED_TRACE(type);
        RewardList rewards;
        fillGiftCodeRewards(type, rewards);
        EXPECT_EQ(rewards.size(), sizes[type]);
        for (const RewardItem& reward : rewards) {
            EXPECT_EQ(reward.level, 0);
            EXPECT_GT(reward.count, 0);
        }
    }
    RewardList eight;
    fillGiftCodeRewards(8, eight);
    EXPECT_EQ(eight[2].itemId, 1011);
    EXPECT_EQ(eight[2].count, 3);
    std::vector<int> dark;
    // Runs past both ends of the expected ids, from -1 to 63, so that an extra match fails the
    // test as surely as a missing one.
    for (int action = -1; action < 64; ++action) {
        if (isDarkMaskSkill(action)) {
            dark.push_back(action);
        }
    }
    EXPECT_EQ(dark, (std::vector<int>{6, 7, 15, 28, 31}));
}

} // namespace
