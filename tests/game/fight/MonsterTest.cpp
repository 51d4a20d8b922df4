/*
 * Checks how monsters take their rounds, are hurt, die and pay out. The first two tests call
 * static functions of Monster on plain numbers; the rest build a fight field through the shared
 * fixture, whose field, level, party and boxRewards hold what a test reads back. A typical test
 * makes the field, adds a monster, drives it with doRound() or hurt(), and steps frames until the
 * attack, effect or callback it waits for has run. Order matters: a monster takes its strength
 * when it is created, so the floor or stage has to be set up before addMonster().
 */
#include <gtest/gtest.h>

#include <cmath>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "data/ParamMgr.h"
#include "data/ParamRecords.h"
#include "data/UserData.h"
#include "fight/BalanceFormulas.h"
#include "fight/DropItem.h"
#include "fight/FightFieldFixture.h"
#include "fight/FightLayer.h"
#include "fight/Monster.h"
#include "ui/LoadingBar.h"

namespace {

// Looks at the direct children alone and tells drops from other nodes by their dynamic type, so
// coins must be added to the field itself to be counted.
int countDrops(tessel::Node* field) {
    int drops = 0;
    for (tessel::Node* child : field->getChildren()) {
        drops += dynamic_cast<DropItem*>(child) ? 1 : 0;
    }
    return drops;
}

} // namespace

// Of the codes listed, 301 and 405 use another code's key: 301 reads key 0 and 405 reads key 100.
// 301 is not in place although 201 and 405 on either side of it are, so the rule is not a plain
// threshold.
TEST(MonsterCodes, SkillKeysAndInPlaceCodes) {
    struct Row {
        int code, key;
        bool inPlace;
    } rows[] = {{-100, -100, true}, {-2, -2, false},  {0, 0, false},   {42, 42, false},  {100, 100, true},
                {150, 150, true},   {201, 201, true}, {301, 0, false}, {405, 100, true}, {512, 512, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(Monster::skillKeyOf(row.code), row.key);
        EXPECT_EQ(Monster::isInPlace(row.code), row.inPlace);
    }
}

// Kinds 0, 1 and 2 stand for 100, 10 and 1 here: 125 gives one 0, two 1s and five 2s, eight coins
// in all. The kill test below relies on that same count of eight.
TEST(MonsterCodes, GoldIsPaidInCoinsLargestFirst) {
    EXPECT_EQ(Monster::coinKindsFor(125), (std::vector<int>{0, 1, 1, 2, 2, 2, 2, 2}));
    EXPECT_EQ(Monster::coinKindsFor(101), (std::vector<int>{0, 2}));
    // An amount equal to a coin's worth is broken into the next smaller kind: 100 becomes nine
    // tens and ten ones, while 101 still starts with a hundred. The comparison is strict, so the
    // last coin of a larger kind is paid out as smaller ones.
    EXPECT_EQ(Monster::coinKindsFor(100),
              (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_TRUE(Monster::coinKindsFor(0).empty());
    EXPECT_TRUE(Monster::coinKindsFor(-5).empty());
}

// One walk out, three strikes (one hit at each "act"), one walk back.
TEST_F(FightFieldTest, ThreeStrikesAfterOneWalkAndOneWalkBack) {
    makeField(0, kOneGroup);
    standardTeamOnly();
    Monster* monster = addMonster(kThreeStrikes);
    ASSERT_NE(monster, nullptr);
    // Read before doRound(), while the monster still stands at its place in the group; the walk
    // back is measured against this point.
    const tessel::Vec2 home = monster->getPosition();
    const tessel::Vec2 strike = FightLayer::getMonsterStrikePos(field->getPartyPos(), 0, 1);
    ASSERT_TRUE(monster->doRound());
    EXPECT_FALSE(monster->isIdle());
    int departures = 0;
    int arrivals = 0;
    // These two flags hold the previous frame's state, so a walk is counted once, on the frame
    // where the state flips, and not on each frame spent away.
    bool atHome = true;
    bool atStrike = false;
    std::vector<size_t> hitsAtStrike;
    // The condition also does the sampling: it runs as the frames are stepped and records
    // positions and hits before it answers whether the attack is over.
    ASSERT_TRUE(stepUntil(
        [&] {
            const tessel::Vec2 p = monster->getPosition();
            const bool home_ = p.distance(home) < 0.5f;
            const bool strike_ = p.distance(strike) < 0.5f;
            departures += atHome && !home_ ? 1 : 0;
            arrivals += !atStrike && strike_ ? 1 : 0;
            // The number of hits so far is noted while the monster is at the strike point. If the
            // last note is 3, the third hit had landed before it left.
            if (strike_) {
                hitsAtStrike.push_back(party->hits.size());
            }
            atHome = home_;
            atStrike = strike_;
            return monster->isIdle();
        },
        600));
    EXPECT_EQ(departures, 1);
    EXPECT_EQ(arrivals, 1);
    EXPECT_LT(monster->getPosition().distance(home), 0.5f);
    ASSERT_EQ(party->hits.size(), 3u);
    ASSERT_FALSE(hitsAtStrike.empty());
    EXPECT_EQ(hitsAtStrike.back(), 3u); // every hit landed while it stood at the party
    for (const auto& hit : party->hits) {
        EXPECT_EQ(hit.kind, 3);
        // Three strikes deal three full attacks; the damage is not shared out among them.
        EXPECT_FLOAT_EQ(hit.damage, monster->getAttack());
        EXPECT_EQ(hit.rank, 2);
    }
    EXPECT_EQ(monster->getCountdown(), 1); // the next entry's rounds
}

TEST_F(FightFieldTest, AnInPlaceCodeStrikesWhereItStandsAtOneAndAHalfTimesTheAttack) {
    makeField(0, kOneGroup);
    standardTeamOnly();
    Monster* monster = addMonster(kInPlace);
    const tessel::Vec2 home = monster->getPosition();
    ASSERT_TRUE(monster->doRound());
    ASSERT_TRUE(stepUntil(
        [&] {
            // Checked inside the condition, so even a short excursion during the attack fails the
            // test, which a check after the end would miss.
            EXPECT_LT(monster->getPosition().distance(home), 0.01f);
            return monster->isIdle();
        },
        300));
    ASSERT_EQ(party->hits.size(), 1u);
    // Without this an attack of 0 would let the next line pass as 0 equal to 1.5 times 0.
    EXPECT_GT(monster->getAttack(), 0.0f);
    EXPECT_FLOAT_EQ(party->hits[0].damage, 1.5f * monster->getAttack());
}

TEST_F(FightFieldTest, AHeldMonsterKeepsItsCountdown) {
    makeField(0, kTwoWaves); // not stage 0: normal monsters count 2 to 4
    standardTeamOnly();
    Monster* monster = addMonster(kInPlace);
    // The count may be any of 2, 3 or 4, so the later checks compare with the value read here and
    // not with a fixed number.
    const int countdown = monster->getCountdown();
    EXPECT_GE(countdown, 2);
    EXPECT_LE(countdown, 4);
    // Kind 6 for two rounds with no damage: the hit serves just to put the holding state on the
    // monster.
    monster->hurt(6, 2, 0.0f, 0.0f);
    EXPECT_EQ(monster->getStateKinds(), std::vector<int>{6});
    // doRound() answers false both for a held monster and for one that is still counting down. The
    // unchanged countdown on the next line is what tells the two apart.
    EXPECT_FALSE(monster->doRound());
    EXPECT_EQ(monster->getCountdown(), countdown);
    // Two ticks use up the two rounds given to hurt() above.
    monster->tickBuffs();
    monster->tickBuffs();
    EXPECT_FALSE(monster->doRound()); // no longer held: it counts again
    EXPECT_EQ(monster->getCountdown(), countdown - 1);
}

TEST_F(FightFieldTest, DamageFactorsStatesAndTheDamageReallyDealt) {
    makeField(0, kOneGroup);
    standardTeamOnly();
    Monster* monster = addMonster(kThreeStrikes);
    const float maxHp = monster->getMaxHp();
    ASSERT_GT(maxHp, 0.0f);
    // Starts at a value hurt() would not report here, so the check below shows that the out
    // parameter was written.
    float dealt = -1.0f;
    // Fire at factor 0.5: half the damage and a burn of half the amount, which the factor halves again
    // as each round's fire hurts.
    EXPECT_FALSE(monster->hurt(0, 2, 10.0f, 4.0f, &dealt));
    EXPECT_FLOAT_EQ(dealt, 5.0f);
    EXPECT_FLOAT_EQ(monster->getHp(), maxHp - 5.0f);
    monster->tickBuffs();
    EXPECT_FLOAT_EQ(monster->getHp(), maxHp - 6.0f);
    monster->tickBuffs();
    monster->tickBuffs(); // run out: it burns no more
    EXPECT_FLOAT_EQ(monster->getHp(), maxHp - 7.0f);
    // Plain damage never becomes a state; more than is left is dealt as what was left.
    EXPECT_TRUE(monster->hurt(7, 3, 1.0e6f, 0.0f, &dealt));
    EXPECT_FLOAT_EQ(dealt, maxHp - 7.0f);
    // The burn's kind is still listed after its rounds ran out, and the killing hit of kind 7
    // added nothing, although it was given three rounds.
    EXPECT_EQ(monster->getStateKinds(), std::vector<int>{0});
    EXPECT_TRUE(monster->isDead());
    // The refused hit still writes its out parameter: dealt becomes 0 and does not keep the amount
    // of the killing hit.
    EXPECT_FALSE(monster->hurt(3, 0, 5.0f, 0.0f, &dealt)); // a dead monster takes nothing
    EXPECT_FLOAT_EQ(dealt, 0.0f);
    EXPECT_TRUE(loggedLineWith({"def", "9"}));
}

TEST_F(FightFieldTest, TheCharactersHitsCountCombosAndTakeTheAttackBuff) {
    makeField(0, kOneGroup);
    standardTeamOnly();
    Monster* monster = addMonster(kInPlace);
    const float maxHp = monster->getMaxHp();
    monster->hurtByRole(3, 0, 10.0f, 0.0f);
    EXPECT_EQ(level->combos, 1);
    EXPECT_FLOAT_EQ(monster->getHp(), maxHp - 10.0f);
    // The buff multiplies the hit: 10 * 2 = 20, which with the first 10 makes the 30 checked
    // below.
    party->attBuff = 2.0f;
    monster->hurtByRole(3, 0, 10.0f, 0.0f);
    EXPECT_EQ(level->combos, 2);
    EXPECT_FLOAT_EQ(monster->getHp(), maxHp - 30.0f);
}

TEST_F(FightFieldTest, ACodeItsSkillTableLacksEndsTheAttackAtOnce) {
    makeField(0, kOneGroup);
    Monster* monster = addMonster(kUnknownCode);
    // The attack ends inside this call, so the monster is idle again without a frame being
    // stepped.
    monster->doRound();
    EXPECT_TRUE(monster->isIdle());
    EXPECT_TRUE(party->hits.empty());
    EXPECT_TRUE(loggedLineWith({"no key 7"}));
}

TEST_F(FightFieldTest, AKillPaysExperienceAndItsGoldInCoins) {
    makeField(0, kOneGroup);
    field->startFight(); // the standard team of the stage: gold base 300, experience base 60
    Monster* monster = addMonster(kInPlace);
    EXPECT_EQ(killGold(0, *field->getStandardTeam()), 125);
    monster->hurt(3, 0, 1.0e9f, 0.0f);
    EXPECT_EQ(field->getFightExp(), 25);
    // At 60 frames a second 31 steps come to about 0.517 s, just past the longest delay.
    step(31); // every coin's delay is below 0.5 s
    EXPECT_EQ(countDrops(field), 8);
}

TEST_F(FightFieldTest, EndlessFloorsStrengthenTheMonsters) {
    makeField(1, -1);
    field->startFight();
    Monster* first = addMonster(kInPlace);
    // Loops on the floor reached and not on a number of waves, so the test does not depend on how
    // many waves make a floor.
    while (field->getEndlessFloor() < 25) {
        field->nextWave();
    }
    Monster* later = addMonster(kInPlace);
    ASSERT_GT(first->getMaxHp(), 0.0f);
    // The first monster keeps the strength it was created with, so the ratio of the two shows what
    // 25 floors add.
    EXPECT_NEAR(later->getMaxHp() / first->getMaxHp(), 2.2f, 1e-4f);
    EXPECT_NEAR(later->getAttack() / first->getAttack(), 1.8f, 1e-4f);
}

TEST_F(FightFieldTest, EndlessBoxesRiseInTypeThenInLevel) {
    makeField(1, -1);
    field->startFight();
    UserData::getInstance()->current().maxPos = 64; // the best stage's box tier is 3
    Monster* box = addMonster(kBox);
    // The count of boxes is the field's and not the monster's, so one monster can open all five in
    // a row.
    for (int i = 0; i < 5; ++i) {
        box->giveBoxReward();
    }
    // The first number climbs 0, 1, 2 while the second stays at 3; then the second goes to 4, and
    // the fifth box repeats the fourth.
    const std::vector<std::tuple<int, int, int>> expected = {
        {0, 3, 4}, {1, 3, 4}, {2, 3, 4}, {2, 4, 4}, {2, 4, 4}};
    EXPECT_EQ(boxRewards, expected);
    EXPECT_EQ(field->getBoxCount(), 5);
    EXPECT_EQ(level->pauses, 5);
}

TEST_F(FightFieldTest, AStageBoxMonsterTransformsBeforeItCanBeHurtAndMarksItsBox) {
    makeField(0, kBoxStage);
    field->startFight();
    Monster* box = addMonster(kBox);
    // The same blow is struck again after the transformation, where it kills; the transformation
    // alone makes the difference.
    EXPECT_FALSE(box->hurt(3, 0, 1.0e9f, 0.0f));
    EXPECT_FLOAT_EQ(box->getHp(), box->getMaxHp());
    // This round counts down; the next one starts the transformation, which then needs frames to
    // finish.
    EXPECT_FALSE(box->doRound());
    EXPECT_TRUE(box->doRound()); // the transformation
    ASSERT_TRUE(stepUntil([&] { return box->isTransformed(); }, 200));
    EXPECT_TRUE(box->hurt(3, 0, 1.0e9f, 0.0f));
    EXPECT_EQ(boxRewards, (std::vector<std::tuple<int, int, int>>{{5, 0, 0}}));
    EXPECT_EQ(UserData::getInstance()->current().boxGetIdx[kBoxStage], 1);
}

TEST_F(FightFieldTest, AMonsterHeldByItsSkillEffectIsLetGoWhenTheFightEndsFirst) {
    makeField(0, kOneGroup);
    Monster* monster = addMonster(kSkilled);
    field->getMonsters().pushBack(monster);
    // The test's own reference keeps the monster alive past the end of the fight, so that its
    // parent and count can still be read.
    monster->retain();
    ASSERT_TRUE(monster->doRound());
    const size_t before = field->getChildrenCount();
    ASSERT_TRUE(stepUntil([&] { return field->getChildrenCount() > before; }, 120)); // the effect is on
    field->endFight();
    endFrame();
    EXPECT_EQ(monster->getParent(), nullptr);
    // The one reference left is the test's: the field, its monster list and the skill effect have
    // all let go.
    EXPECT_EQ(monster->getReferenceCount(), 1u);
    monster->release();
    step(120); // nothing of it is left to call back
}

TEST_F(FightFieldTest, TheHitPointBarShowsOnTheFirstHitAndSlidesToWhatIsLeft) {
    makeField(0, kOneGroup);
    standardTeamOnly();
    Monster* monster = addMonster(kInPlace);
    tessel::Node* root = monster->getChildByName("root");
    ASSERT_NE(root, nullptr);
    auto* bar = dynamic_cast<tessel::ui::LoadingBar*>(root->getChildByName("bar_hp"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(root->isVisible());
    EXPECT_FLOAT_EQ(bar->getPercent(), 100.0f);
    // A quarter of the maximum makes 75 percent the point the bar has to reach. After 6 frames it
    // is still on its way, after 18 it has arrived.
    monster->hurt(3, 0, monster->getMaxHp() / 4.0f, 0.0f);
    EXPECT_TRUE(root->isVisible());
    step(6);
    EXPECT_GT(bar->getPercent(), 75.0f);
    EXPECT_LT(bar->getPercent(), 100.0f);
    step(12);
    EXPECT_NEAR(bar->getPercent(), 75.0f, 0.01f);
}

TEST_F(FightFieldTest, AMonsterHeldByItsSkillEffectIsLetGoWhenTheFieldGoes) {
    makeField(0, kOneGroup);
    Monster* monster = addMonster(kSkilled);
    field->getMonsters().pushBack(monster);
    ASSERT_TRUE(monster->doRound());
    const size_t before = field->getChildrenCount();
    ASSERT_TRUE(stepUntil([&] { return field->getChildrenCount() > before; }, 120));
    // The level screen goes with its field, the fight not ended: the leak count at the end checks
    // that the monster and its effect went too.
    scene()->removeAllChildren();
    // The field has been destroyed with the scene's children, so the fixture's pointer must not be
    // used again.
    field = nullptr;
    endFrame();
    EXPECT_EQ(FightLayer::getInstance(), nullptr);
}

TEST_F(FightFieldTest, AHitShowsTheResistanceOrWeaknessTipOfItsFactor) {
    makeField(0, kOneGroup);
    standardTeamOnly();
    Monster* monster = addMonster(kThreeStrikes); // fire 0.5, thunder 1.5, shrink 2
    const auto tips = [this] {
        int count = 0;
        for (tessel::Node* child : field->getChildren()) {
            // The tips are recognised by their scale. 1.5 has an exact float form, and the count
            // is taken straight after the hit, so a plain comparison works.
            count += dynamic_cast<tessel::Sprite*>(child) && child->getScale() == 1.5f ? 1 : 0;
        }
        return count;
    };
    struct Row {
        int kind;
        int tips;
    } rows[] = {{0, 1}, {1, 1}, {4, 0}, {2, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        monster->hurt(row.kind, 0, 1.0f, 0.0f);
        EXPECT_EQ(tips(), row.tips);
        // Lets the tip disappear before the next row; otherwise the second row would count two.
        step(70);
    }
}
