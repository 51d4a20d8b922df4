/*
 * Checks the arithmetic that turns a standard team of four characters into monster strength and
 * rewards. Most cases build records by hand or fill a `StandardTeam` directly, then compare the
 * results with figures worked out from round inputs. The last case takes the longer path, from
 * written tables through `ParamMgr` and `standardTeamOf` to the same sums. Input that cannot be
 * used is expected to give a neutral result, and several cases also look for the log line that
 * names the bad value.
 */
#include <gtest/gtest.h>

#include "data/GameDataFixture.h"
#include "data/ParamMgr.h"
#include "data/ParamRecords.h"
#include "fight/BalanceFormulas.h"

namespace {

// Fields not passed in are zero, here and in the two helpers below, so they add nothing unnoticed
// to an expected sum.
PlayerLvAttr attributes(int32_t hp, int32_t attack) {
    PlayerLvAttr a{};
    a.hp = hp;
    a.attack = attack;
    return a;
}

// The four places of each array feed attack, def, defAdd and hpAdd of the team, in that order.
EquipParam weapon(std::array<int32_t, 4> attrib, std::array<int32_t, 4> addMin,
                  std::array<int32_t, 4> addMax) {
    EquipParam e{};
    e.attrib = attrib;
    e.lvAddMin = addMin;
    e.lvAddMax = addMax;
    return e;
}

MonsterParam monster(int32_t rAttM, int32_t mAttR, int32_t designType = 0) {
    MonsterParam m{};
    m.rAttM = rAttM;
    m.mAttR = mAttR;
    m.designType = designType;
    return m;
}

} // namespace

// Mode 2 goes through the hard stage table, where 10 gives 17 and an id without an entry gives -1.
// Modes 1 and 3 take `maxPos`, and the others shown, even the unknown mode 7, keep the stage id.
TEST(BalanceFormulas, TheHardStageTableAndTheStrengthStageByMode) {
    struct Row {
        int mode, stageId, maxPos, expected;
    } rows[] = {
        {0, 12, 40, 12}, {1, -1, 40, 40}, {3, -2, 40, 40}, {2, 10, 40, 17}, {2, 80, 40, 81},
        {2, 81, 40, -1}, {2, 11, 40, -1}, {7, 5, 40, 5},   {2, 58, 0, 59},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "mode " << row.mode << " stage " << row.stageId);
        EXPECT_EQ(strengthStageIndex(row.mode, row.stageId, row.maxPos), row.expected);
    }
}

TEST(BalanceFormulas, TheStandardTeamSumsFourCharactersAndDividesTheAttackByThree) {
    const PlayerLvAttr a = attributes(50, 60);
    const EquipParam w = weapon({40, 1, 2, 3}, {0, 0, 0, 0}, {0, 0, 0, 0});
    std::array<StandardMember, 4> members;
    // Each member holds the character's attributes, the weapon record by id, the weapon record by
    // position and the upgrade count. Four times 60 + 40 is 400, and a third of that is the attack
    // of 133.33; the other sums are not divided, so hp is 4 * 50 = 200.
    members.fill({&a, &w, &w, 0});
    const StandardTeam team = sumStandardTeam(members, 7, 9);
    EXPECT_NEAR(team.attack, 133.33f, 0.01f);
    EXPECT_FLOAT_EQ(team.hp, 200.0f);
    EXPECT_FLOAT_EQ(team.def, 4.0f);
    EXPECT_FLOAT_EQ(team.defAdd, 8.0f);
    EXPECT_FLOAT_EQ(team.hpAdd, 12.0f);
    EXPECT_EQ(team.goldBase, 7);
    EXPECT_EQ(team.expBase, 9);
}

TEST(BalanceFormulas, UpgradesAddHalfTheRangeTimesTheCountFromTheRecordByPosition) {
    const PlayerLvAttr a = attributes(0, 0);
    // The ranges of 100 here and the attribute of 1000 in the next record are decoys: reading
    // either from the wrong record would throw the sums far off.
    const EquipParam byId = weapon({3, 0, 0, 0}, {100, 100, 100, 100}, {100, 100, 100, 100});
    const EquipParam byPosition = weapon({1000, 0, 0, 0}, {1, 2, 3, 4}, {3, 4, 5, 6});
    std::array<StandardMember, 4> members;
    members.fill({&a, nullptr, nullptr, 0});
    members[0] = {&a, &byId, &byPosition, 2};
    const StandardTeam team = sumStandardTeam(members, 0, 0);
    // attack (3 + 0.5 * 4 * 2) / 3; the by-id record gives the attributes, the by-position one the ranges.
    EXPECT_FLOAT_EQ(team.attack, 7.0f / 3.0f);
    // Two upgrades add 0.5 * (2 + 4) * 2 = 6. Members without weapon records add nothing.
    EXPECT_FLOAT_EQ(team.def, 6.0f);
    EXPECT_FLOAT_EQ(team.defAdd, 8.0f);
    EXPECT_FLOAT_EQ(team.hpAdd, 10.0f);
}

TEST(BalanceFormulas, MonsterHitPointsAndAttack) {
    StandardTeam team;
    team.attack = 150.0f;
    team.hp = 300.0f;
    EXPECT_FLOAT_EQ(monsterMaxHp(monster(3, 1), team), 450.0f);
    // Without defence K is zero, and the root is simply C / m, here 300 / 1.
    EXPECT_FLOAT_EQ(monsterAttack(monster(1, 1), team), 300.0f);
    // The positive root of m x^2 - C x - K = 0, checked by putting it back.
    team.dp = 10.0f;
    team.def = 20.0f;
    team.defAdd = 8.0f;
    team.hpAdd = 40.0f;
    const float x = monsterAttack(monster(1, 4), team);
    // C comes to 300 + 40 = 340 and K to 20 * 18 = 360, so x is about 86.05. The other root is
    // about -1.05, which the check for a positive result rules out.
    const float c = 300.0f + 4.0f * 40.0f / 4.0f;
    const float k = 20.0f * (10.0f + 4.0f * 8.0f / 4.0f);
    EXPECT_GT(x, 0.0f);
    EXPECT_NEAR(4.0f * x * x - c * x - k, 0.0f, 0.05f);
}

TEST(BalanceFormulas, AMonsterThatCannotBeBalancedAttacksWithZeroAndSaysSo) {
    tessel::test::LogCapture log;
    StandardTeam team;
    team.hp = 300.0f;
    // `m_att_r` is the divisor of the root, so zero or less has no usable answer and the attack is
    // exactly 0.
    EXPECT_EQ(monsterAttack(monster(1, 0), team), 0.0f);
    EXPECT_EQ(monsterAttack(monster(1, -3), team), 0.0f);
    EXPECT_TRUE(log.sawLineContaining("m_att_r 0"));
}

TEST(BalanceFormulas, KillRewardsByDesignType) {
    StandardTeam team;
    team.goldBase = 60;
    team.expBase = 30;
    struct Row {
        int32_t designType, gold, experience;
    } rows[] = {{0, 25, 12}, {1, 40, 20}, {2, 260, 130}, {3, 0, 0}, {-1, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.designType);
        EXPECT_EQ(killGold(row.designType, team), row.gold);
        EXPECT_EQ(killExperience(row.designType, team), row.experience);
    }
}

TEST(BalanceFormulas, SpecialElementStrengthByMissileType) {
    StandardTeam team;
    team.hp = 900.0f;
    // Of 900 hit points these are a thirtieth, a fifth and an eighteenth; types 3 and 4 give 0.
    const float expected[] = {30.0f, 180.0f, 50.0f, 0.0f, 0.0f};
    for (int type = 0; type < 5; ++type) {
        SCOPED_TRACE(type);
        EXPECT_FLOAT_EQ(specialElementValue(type, team), expected[type]);
    }
}

TEST(BalanceFormulas, DungeonRewardsByIndex) {
    tessel::test::LogCapture log;
    StandardTeam team;
    team.goldBase = 41;
    team.expBase = 13;
    InstanceReward reward{3, 0, 0, 7, 4};
    RewardList rewards;
    // Gold goes into the list and the return value stays -1; index 1 does the reverse, returning
    // the experience and leaving the list empty. Both are two and a half times the base without
    // the fraction: 102.5 gives 102 and 32.5 gives 32.
    EXPECT_EQ(dungeonReward(0, team, &reward, 2, rewards), -1);
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0].itemId, -100);
    EXPECT_EQ(rewards[0].count, 102);
    rewards.clear();
    EXPECT_EQ(dungeonReward(1, team, &reward, 2, rewards), 32);
    EXPECT_TRUE(rewards.empty());
    EXPECT_EQ(dungeonReward(2, team, &reward, 2, rewards), -1);
    ASSERT_EQ(rewards.size(), 1u);
    // The 20 is ten ids for each step of the third-from-first argument 2, and the 4 is `equipLv`,
    // which has to lie from 1 to 10.
    EXPECT_EQ(rewards[0].itemId, 1499 + 20 + 4);
    EXPECT_EQ(rewards[0].count, 7);
    rewards.clear();
    EXPECT_EQ(dungeonReward(3, team, &reward, 2, rewards), -1);
    EXPECT_EQ(dungeonReward(2, team, nullptr, 2, rewards), -1);
    for (int32_t badLevel : {0, 11}) {
        reward.equipLv = badLevel;
        EXPECT_EQ(dungeonReward(2, team, &reward, 0, rewards), -1);
    }
    // Nothing has cleared the list since index 3, so this covers that index, the null record and
    // both bad levels.
    EXPECT_TRUE(rewards.empty());
    EXPECT_TRUE(log.sawLineContaining("equip_lv 11"));
}

class StandardTeamTablesTest : public GameDataTest {};

TEST_F(StandardTeamTablesTest, AStageRecordReadsItsLevelWeaponsAndUpgradesFromTheTables) {
    auto tables = table_test::makeTables({});
    // The tables have to be written before `loadAll` reads them.
    table_test::writeTables(_bundle, tables);
    ParamMgr* params = ParamMgr::getInstance();
    ASSERT_TRUE(params->loadAll());
    StageParam stage;
    stage.roleLv = 2;
    // These are weapon numbers within a character's ten, not ids: the last character's 3 becomes
    // equipment 33.
    stage.weaponIds = {1, 0, 12, 3};
    stage.weaponLvs = {0, 1, 0, 0};
    stage.goldPer = 5;
    const StandardTeam team = standardTeamOf(stage, *params);
    // Player tables: hp 100 + 10 level, dp 5 + 10 level; role 1 has defadd 1 + 10 level.
    EXPECT_FLOAT_EQ(team.hp, 4 * 120.0f);
    EXPECT_FLOAT_EQ(team.dp, 4 * 25.0f);
    // Equipment i has attrib (i, i+1, i+2, i+3) and ranges 1..2: weapons 1, 10 (upgraded once), 33; the
    // third character's weapon number 12 counts nothing.
    EXPECT_FLOAT_EQ(team.attack, (1.0f + 10.0f + 1.5f + 33.0f) / 3.0f);
    // The terms are weapon 1, weapon 10, role 1's own 1 + 10 * 2 = 21, one upgrade of 0.5 * (1 +
    // 2) = 1.5, and weapon 33.
    EXPECT_FLOAT_EQ(team.defAdd, 3.0f + 12.0f + 21.0f + 1.5f + 35.0f);
    EXPECT_EQ(team.goldBase, 5);
    EXPECT_TRUE(loggedLineWith({"weapon number 12"}));
}
