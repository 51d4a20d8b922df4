// The box rules over the built-in box table and over records of the test's own: speed-up costs, stage
// tiers, scripted rolls (the random helper's queue) and the pay rate of every slot over many rolls.
#include "rewards/BoxRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/ParamRecords.h"
#include "data/UserData.h"
#include "rewards/RewardsFixture.h"

namespace {

class BoxRulesTest : public RewardsTest {
protected:
    void SetUp() override {
        RewardsTest::SetUp();
        ASSERT_TRUE(ParamMgr::getInstance()->loadBoxConfig());
        fixRandomSeed(72);
    }
    void TearDown() override {
        scriptRandomInts({});
        releaseRandomSeed();
        RewardsTest::TearDown();
    }

    /// A record in which no slot pays unless the test opens it.
    static BoxRule closedRule(int type) {
        BoxRule rule{};
        rule.type = type;
        for (int i = 0; i < param_counts::kBoxSlots; ++i) {
            rule.slots[static_cast<size_t>(i)] = BoxRuleSlot{i, {1, 2, 3, 4, 5}, 1, -1, 1, {}, {1, 0, 0, 0}};
        }
        return rule;
    }
};

TEST_F(BoxRulesTest, SpeedUpCostCountsStartedCrystalPeriods) {
    const BoxRule* first = ParamMgr::getInstance()->getBoxConfig(0);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->openSeconds, 1200);
    ASSERT_EQ(first->openNowCost, 2);
    const std::array<std::pair<int, int>, 5> cases{{{0, 0}, {1, 1}, {600, 1}, {601, 2}, {1200, 2}}};
    for (const auto& [remaining, cost] : cases) {
        EXPECT_EQ(BoxRules::getSpeedUpCost(0, remaining), cost) << remaining << " s left";
    }
    // The fixed boxes: a whole open time costs the full price; a zero divisor costs nothing, not a crash.
    for (int type = 7; type < param_counts::kBoxTypes; ++type) {
        const BoxRule* rule = ParamMgr::getInstance()->getBoxConfig(type);
        ASSERT_NE(rule, nullptr) << "type " << type;
        const int32_t full = BoxRules::getSpeedUpCost(type, rule->openSeconds);
        if (rule->openSeconds == 0 || rule->openNowCost == 0) {
            EXPECT_EQ(full, 0) << "type " << type;
        } else if (rule->openSeconds % rule->openNowCost == 0) {
            EXPECT_EQ(full, rule->openNowCost) << "type " << type;
            EXPECT_EQ(BoxRules::getSpeedUpCost(type, 1), 1) << "type " << type;
        }
    }
    BoxRule zero = closedRule(0);
    zero.openSeconds = 600;
    zero.openNowCost = 0;
    EXPECT_EQ(BoxRules::getSpeedUpCost(zero, 300), 0);
    zero.openSeconds = 0;
    zero.openNowCost = 3;
    EXPECT_EQ(BoxRules::getSpeedUpCost(zero, 300), 0);
    EXPECT_EQ(BoxRules::getSpeedUpCost(99, 300), 0);
}

TEST_F(BoxRulesTest, StageTiersAndTheFurthestPosition) {
    const std::array<std::pair<int, int>, 10> cases{
        {{0, 0}, {31, 0}, {32, 1}, {47, 1}, {48, 2}, {63, 2}, {64, 3}, {76, 3}, {77, 4}, {80, 4}}};
    for (const auto& [stage, tier] : cases) {
        EXPECT_EQ(BoxRules::getStageTier(stage), tier) << "stage " << stage;
    }
    UserData::getInstance()->current().maxPos = 50;
    EXPECT_EQ(BoxRules::getStageTier(-1), 2);
}

TEST_F(BoxRulesTest, AmountsAndFullSlots) {
    // Type 0: slot 0 always pays 2 picks of 5..25, slot 1 half the time, gold (slot 5) 40 percent.
    EXPECT_EQ(BoxRules::getSlotAmount(0, 0, 0, false), 10);
    EXPECT_EQ(BoxRules::getSlotAmount(0, 4, 0, false), 50);
    EXPECT_EQ(BoxRules::getSlotAmount(0, 4, 1, false), 0);
    EXPECT_EQ(BoxRules::getSlotAmount(0, 4, 1, true), 5);
    EXPECT_EQ(BoxRules::getGoldAmount(0, 1, false), 0);
    EXPECT_EQ(BoxRules::getGoldAmount(0, 1, true), 62);
    EXPECT_EQ(BoxRules::getPartsAmount(0, 0, 0, true), 11);
    EXPECT_EQ(BoxRules::getPartsAmount(0, 0, 4, true), 0);
    EXPECT_EQ(BoxRules::getOpenTime(1), 7200);

    SaveRecord& record = UserData::getInstance()->current();
    std::fill(std::begin(record.boxLayerType), std::end(record.boxLayerType), 1);
    EXPECT_TRUE(BoxRules::isSlotsFull());
    record.boxLayerType[2] = -1;
    EXPECT_FALSE(BoxRules::isSlotsFull());
}

TEST_F(BoxRulesTest, ScriptedRollsFollowTheDrawOrder) {
    BoxRule rule = closedRule(3);
    // Slot 0: a chance of 0 pays on a draw of exactly 0; candidate 2 by weight, character 3.
    rule.slots[0].chance = 0;
    rule.slots[0].candidateCount = 3;
    rule.slots[0].weights = {10, 20, 30, 0};
    // Slot 5: two distinct of three candidates.
    rule.slots[5].chance = 100;
    rule.slots[5].picks = 2;
    rule.slots[5].candidateCount = 3;
    rule.slots[5].weights = {1, 1, 1, 0};
    // Slot 7: ids of its own; slot 8: asks more picks than it has candidates.
    rule.slots[7].chance = 50;
    rule.slots[7].candidateCount = 2;
    rule.slots[7].candidates = {4101, 4102, 0, 0};
    rule.slots[7].weights = {5, 5, 0, 0};
    rule.slots[8].chance = 50;
    rule.slots[8].picks = 5;
    rule.slots[8].candidateCount = 2;
    rule.slots[8].candidates = {4201, 4202, 0, 0};
    rule.slots[8].weights = {5, 5, 0, 0};

    scriptRandomInts({0, 35, 3,        // slot 0: pays, weight draw 35 -> candidate 2, character 3
                      7, 7, 7, 7,      // slots 1..4: -1 never pays
                      100, 2, 2, 1, 4, // slot 5: pays; picks 2 -> candidate 1, then 2 of {0, 2} -> 2
                      5,               // slot 6: no
                      51,              // slot 7: 51 is above 50, no pay
                      50, 6});         // slot 8: pays, 6 -> candidate 1, then the one left
    RewardList rewards;
    BoxRules::rollRewards(rule, 2, rewards);
    const RewardList expected{
        {1532, 3, 0, 1}, {-100, 3, 0, 0}, {-100, 3, 0, 0}, {4202, 3, 0, 5}, {4201, 3, 0, 5}};
    ASSERT_EQ(rewards.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rewards[i].itemId, expected[i].itemId) << i;
        EXPECT_EQ(rewards[i].count, expected[i].count) << i;
        EXPECT_EQ(rewards[i].level, 0) << i;
        EXPECT_EQ(rewards[i].tag, expected[i].tag) << i;
    }

    // From type 8 the items of slots 7 and 8 reveal with the currencies; a level past 4 reads column 4.
    rule.type = 8;
    rule.slots[0].chance = -1;
    rule.slots[5].chance = -1;
    scriptRandomInts({7, 7, 7, 7, 7, 7, 7, 0, 1, 51});
    rewards.clear();
    BoxRules::rollRewards(rule, 9, rewards);
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0].itemId, 4101);
    EXPECT_EQ(rewards[0].count, 5);
    EXPECT_EQ(rewards[0].tag, 0);
}

TEST_F(BoxRulesTest, WeaponPartsGroupsBySlotAndCharacterPerPick) {
    const std::array<int32_t, 8> ids{1500, 1503, 1506, 1509, -102, -100, -101, 2};
    for (int slot = 0; slot < 8; ++slot) {
        scriptRandomInts({slot < 4 ? 2 : 0});
        EXPECT_EQ(BoxRules::getSlotItemId(slot, slot == 7 ? 2 : 0),
                  ids[static_cast<size_t>(slot)] + (slot < 4 ? 20 : 0))
            << "slot " << slot;
    }
    // The character is drawn for a currency pick too, consuming the random source.
    scriptRandomInts({4, 99});
    EXPECT_EQ(BoxRules::getSlotItemId(5, 0), -100);
    EXPECT_EQ(randomInt(0, 100), 99);
    EXPECT_EQ(BoxRules::getSlotItemId(9, 0), 0);
}

TEST_F(BoxRulesTest, EverySlotPaysAtItsChance) {
    constexpr int kRolls = 100000;
    for (int type = 0; type < 4; ++type) {
        // Every slot made to give one reward that tells its slot apart; the chances stay the table's.
        BoxRule rule = *ParamMgr::getInstance()->getBoxConfig(type);
        for (int i = 0; i < param_counts::kBoxSlots; ++i) {
            BoxRuleSlot& slot = rule.slots[static_cast<size_t>(i)];
            slot.picks = 1;
            slot.candidateCount = 1;
            slot.candidates = {7000 + i, 0, 0, 0};
            slot.weights = {1, 0, 0, 0};
        }
        std::array<int, param_counts::kBoxSlots> paid{};
        RewardList rewards;
        for (int roll = 0; roll < kRolls; ++roll) {
            rewards.clear();
            BoxRules::rollRewards(rule, 0, rewards);
            for (const RewardItem& reward : rewards) {
                int slot = 0;
                if (reward.itemId >= 7000) {
                    slot = reward.itemId - 7000;
                } else if (reward.itemId >= 1500) {
                    slot = reward.tag - 1;
                } else {
                    slot = reward.itemId == -102 ? 4 : reward.itemId == -100 ? 5 : 6;
                }
                ++paid[static_cast<size_t>(slot)];
            }
        }
        for (int i = 0; i < param_counts::kBoxSlots; ++i) {
            const double expected = std::min(1.0, (rule.slots[static_cast<size_t>(i)].chance + 1) / 101.0);
            EXPECT_NEAR(paid[static_cast<size_t>(i)] / static_cast<double>(kRolls), expected, 0.01)
                << "type " << type << " slot " << i;
        }
    }
}

} // namespace
