#include <gtest/gtest.h>

#include <cmath>

#include "2d/Label.h"
#include "base/Director.h"
#include "data/ParamMgr.h"
#include "data/UserData.h"
#include "fight/FightFieldFixture.h"
#include "fight/FightLayer.h"
#include "fight/Monster.h"
#include "fight/Role.h"
#include "fight/RoleHap.h"
#include "ground/ScreenLayout.h"
#include "rewards/DayActivityMgr.h"
#include "support/SurfaceView.h"

using tessel::Vec2;

namespace {

::testing::AssertionResult at(const Vec2& actual, float x, float y) {
    // The expected numbers are sums of floats, so a thousandth of slack is given on each axis.
    if (std::fabs(actual.x - x) < 1e-3f && std::fabs(actual.y - y) < 1e-3f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << "), expected (" << x << ", " << y << ")";
}

void killAll(const tessel::RefVector<Monster*>& monsters) {
    // The loop runs over a copy, because a monster that dies may leave the field's own list
    // meanwhile.
    const std::vector<Monster*> list(monsters.begin(), monsters.end());
    for (Monster* monster : list) {
        // Marked as transformed before the blow, so that no change of form can come between the
        // hit and the death.
        monster->setTransformed(true);
        monster->hurt(3, 0, 1.0e9f, 0.0f);
    }
}

} // namespace

TEST(FightGeometry, PositionsOfThePartyTheCharactersAndTheMonsters) {
    // The layout is shared by the whole process, so the present one is saved and put back at the
    // end. The checks between are EXPECTs, which do not return early.
    const ScreenLayout launched = ScreenLayout::current();
    ScreenLayout layout = launched;
    layout.roleBaseY = 688.0f;
    layout.monsterBaseY = 700.0f; // apart, so that a swap of the two shows
    ScreenLayout::setCurrent(layout);
    const float r = 688.0f;
    const float m = 700.0f;
    // Positions lie 400 apart: the party base is at 136 for -1, 536 for 0 and 936 for 1, and a
    // lone monster stands at 910 for 0. The last monster of three at position 1 has x 1310 - 114 +
    // 171 = 1367 and y 700 + 15 - 22.5 = 692.5.
    struct Row {
        const char* name;
        Vec2 actual;
        float x, y;
    } rows[] = {
        {"party base before walking in", FightLayer::getRoleBasePos(-1), 136.0f, r},
        {"party base at 1", FightLayer::getPlayerBasePos(1), 936.0f, r},
        {"slot 0 at 0", FightLayer::getRolePos(0, 0), 606.0f, r - 8.0f},
        {"slot 3 at -1", FightLayer::getRolePos(3, -1), 62.0f, r - 2.0f},
        {"no fifth slot", FightLayer::getRoleOffset(4), 0.0f, 0.0f},
        {"monster slot 1", FightLayer::getMonsterSlotPos(1), 1310.0f, m},
        {"attack position 0", FightLayer::getMonsterAttackPos(0), 830.0f, m},
        {"only monster of one", FightLayer::getMonsterPosition(0, 1, 0), 910.0f, m},
        {"last of three at 1", FightLayer::getMonsterPosition(2, 3, 1), 1310.0f - 114.0f + 171.0f,
         m + 15.0f - 22.5f},
        {"strike of one", FightLayer::getMonsterStrikePos(0, 0, 1), 736.0f, r - 8.0f},
        {"strike, last of three", FightLayer::getMonsterStrikePos(0, 2, 3), 736.0f, r - 8.0f + 20.0f},
        {"strike, first of two", FightLayer::getMonsterStrikePos(0, 0, 2), 736.0f, r - 8.0f - 20.0f},
        {"party front", FightLayer::getPartyFrontPos(0), 676.0f, r - 8.0f},
        {"skill on the party", FightLayer::getMonsterSkillPos(0), 606.0f, r - 8.0f},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(at(row.actual, row.x, row.y)) << row.name;
    }
    // A tall screen puts both ground lines higher.
    ScreenLayout::setCurrent(ScreenLayout::forVisibleTop(1386.0f));
    // Both ground lines come out at 914 here, while x is the same as on the lower screen.
    EXPECT_TRUE(at(FightLayer::getMonsterPosition(0, 1, 0), 910.0f, 914.0f));
    EXPECT_TRUE(at(FightLayer::getRoleBasePos(0), 536.0f, 914.0f));
    ScreenLayout::setCurrent(launched);
}

TEST_F(FightFieldTest, AWaveOfOneGroupIsWonAfterItsMonsterDies) {
    makeField(0, kOneGroup);
    startAndWalkIn();
    EXPECT_EQ(field->getPartyPos(), 0);
    ASSERT_EQ(field->getMonsters().size(), 1u);
    EXPECT_TRUE(field->getWaiting().empty());
    EXPECT_EQ(level->storyPartsDone, std::vector<int>{0}); // the opening encounter without a story
    EXPECT_EQ(party->walks, std::vector<int>{0});
    killAll(field->getMonsters());
    // stepUntil tests its condition before each frame, so it stops while the result is still won.
    // One step later it is settling, so code that waits for the win has to look at each frame.
    ASSERT_TRUE(stepUntil([this] { return field->getResult() != FightLayer::kResultRunning; }, 200));
    EXPECT_EQ(field->getResult(), FightLayer::kResultWon);
    EXPECT_EQ(field->getGroupIndex(), 0);
    step(1);
    EXPECT_EQ(field->getResult(), FightLayer::kResultSettling);
    // Kill experience: 60 * 25 / 60.
    EXPECT_EQ(field->getFightExp(), 25);
}

TEST_F(FightFieldTest, GroupsThenTheNextWaveThenTheWin) {
    makeField(0, kTwoWaves);
    startAndWalkIn();
    ASSERT_EQ(field->getWaiting().size(), 1u);
    // The total covers both waves: two groups and then one make 3.
    EXPECT_EQ(level->fightIndexes.front(), std::make_tuple(0, 3, 1.0f));
    killAll(field->getMonsters());
    // The phase alone could still be that of the fight against group 0, so the group index is
    // asked for as well.
    ASSERT_TRUE(stepUntil(
        [this] { return field->getGroupIndex() == 1 && field->getPhase() == FightLayer::kPhaseFighting; },
        400));
    EXPECT_EQ(field->getPartyPos(), 1);
    EXPECT_EQ(field->getMonsters().at(0)->getId(), kInPlace);
    killAll(field->getMonsters());
    // The wave's last group cleared: the next wave starts from the left edge.
    ASSERT_TRUE(stepUntil([this] { return field->getWaveIndex() == 1; }, 200));
    EXPECT_EQ(field->getPartyPos(), -1);
    EXPECT_TRUE(at(field->getPosition(), 0.0f, 0.0f));
    ASSERT_TRUE(stepUntil([this] { return field->getPhase() == FightLayer::kPhaseFighting; }, 400));
    EXPECT_TRUE(field->getMonsters().at(0)->isLastMonster());
    // The walk to the third position of three counts over all waves.
    EXPECT_EQ(level->fightIndexes.back(), std::make_tuple(3, 3, 2.0f));
    killAll(field->getMonsters());
    ASSERT_TRUE(stepUntil([this] { return field->getResult() == FightLayer::kResultWon; }, 200));
}

TEST_F(FightFieldTest, TheEndlessWavesRepeatAndCountFloorsFromTheSecondWave) {
    makeField(1, -1);
    UserData* save = UserData::getInstance();
    save->current().playerLv[0] = 7;
    save->current().totalFloor = 120;
    save->current().weeklyScore = 5;
    field->startFight();
    EXPECT_EQ(field->getEndlessFloor(), 0);
    EXPECT_EQ(save->current().totalFloor, 120); // the run's first wave adds nothing
    EXPECT_EQ(save->current().weeklyScore, 5);
    EXPECT_EQ(DayActivityMgr::getInstance()->getTaskProgress(4), 0);
    // nextWave is called directly, so floors are counted here without a monster having to die.
    field->nextWave();
    EXPECT_EQ(field->getWaveIndex(), 1);
    EXPECT_EQ(save->current().totalFloor, 121);
    // At player level 7 the floor adds 2 * 7 + 10 = 24, which takes the score from 5 to 29.
    EXPECT_EQ(save->current().weeklyScore, 5 + 2 * 7 + 10);
    EXPECT_EQ(DayActivityMgr::getInstance()->getTaskProgress(4), 1);
    EXPECT_EQ(fightScene.stoneDrops, std::vector<int>{7});
    field->nextWave();
    EXPECT_EQ(field->getWaveIndex(), 0); // two waves: the third floor is the first wave again
    // The floor goes on counting while the wave index returns to 0.
    EXPECT_EQ(field->getEndlessFloor(), 2);
    EXPECT_EQ(save->current().totalFloor, 122);
}

TEST_F(FightFieldTest, TheBoxMonsterJoinsGroupZeroOfAShortFirstWave) {
    makeField(0, kBoxStage);
    field->startFight();
    ASSERT_TRUE(level->hasBonusMonster());
    EXPECT_EQ(field->getBoxGroup(), 0);
    // Group 0: its monster and the box monster, spread as a group of two.
    const auto& waiting = field->getWaiting();
    // The stage has two groups of one monster, and the box monster makes three. It stands at index
    // 1, after group 0's own monster and before that of group 1.
    ASSERT_EQ(waiting.size(), 3u);
    EXPECT_EQ(waiting.at(1)->getId(), kBox);
    EXPECT_EQ(waiting.at(1)->getGroupSize(), 2);
    EXPECT_TRUE(at(waiting.at(1)->getPosition(), FightLayer::getMonsterPosition(1, 2, 0).x,
                   FightLayer::getMonsterPosition(1, 2, 0).y));
    // This starts the fight a second time and walks on until both monsters of group 0 are on the
    // field.
    startAndWalkIn();
    EXPECT_EQ(field->getMonsters().size(), 2u);

    // A box already taken at this place brings none.
    field->endFight();
    // The taken box is looked up by stage here, and it counts from the next startFight on.
    UserData::getInstance()->current().boxGetIdx[kBoxStage] = 1;
    field->startFight();
    EXPECT_FALSE(level->hasBonusMonster());
    EXPECT_EQ(field->getWaiting().size(), 2u);
}

TEST_F(FightFieldTest, ALongerFirstWaveHidesTheBoxMonsterInAnyGroupButTheLast) {
    makeField(0, kFourGroups);
    // The group is drawn at random, so several runs are made. Each must fall in 0 to 2, as 3 is
    // the last group, and the four monsters and the box monster make five waiting.
    for (int run = 0; run < 8; ++run) {
        field->startFight();
        SCOPED_TRACE(run);
        EXPECT_GE(field->getBoxGroup(), 0);
        EXPECT_LE(field->getBoxGroup(), 2);
        EXPECT_EQ(field->getWaiting().size(), 5u);
        field->endFight();
    }
}

TEST_F(FightFieldTest, AStageWithNoKnownMonsterIsWonAtOnce) {
    makeField(0, kOneGroup);
    // The loader refuses such a stage; a record changed in memory stands in for one that slipped by.
    auto* record = const_cast<StageParam*>(ParamMgr::getInstance()->getStage(kOneGroup));
    // One wave with one group of two ids, neither of which is in the monster table.
    record->waves = {{{99, -1}}};
    field->startFight();
    EXPECT_EQ(field->getResult(), FightLayer::kResultWon);
    EXPECT_TRUE(field->getWaiting().empty());
    EXPECT_TRUE(loggedLineWith({"no monster the tables know"}));
    step(1);
    EXPECT_EQ(field->getResult(), FightLayer::kResultSettling);
    // With no waves at all there is not even an id to look up, and the fight must still end as
    // won.
    record->waves = {};
    field->startFight();
    EXPECT_EQ(field->getResult(), FightLayer::kResultWon);
}

TEST_F(FightFieldTest, AnUnknownMonsterIdIsSkippedAndTheGroupStillComesOn) {
    makeField(0, kOneGroup);
    auto* record = const_cast<StageParam*>(ParamMgr::getInstance()->getStage(kOneGroup));
    // The unknown id comes first, so the known monster must be made although the one before it was
    // skipped.
    record->waves = {{{99, kInPlace}}};
    startAndWalkIn();
    EXPECT_TRUE(loggedLineWith({"monster 99", "skipped"}));
    ASSERT_EQ(field->getMonsters().size(), 1u);
    EXPECT_EQ(field->getMonsters().at(0)->getId(), kInPlace);
}

TEST_F(FightFieldTest, EndingTheFightTakesEveryMonsterOff) {
    makeField(0, kTwoWaves);
    startAndWalkIn();
    Monster* onField = field->getMonsters().at(0);
    // Keeps the monster alive past the end of the fight so that it can still be examined. A count
    // of 1 afterwards is this reference alone: the field and its lists have let go.
    onField->retain();
    field->endFight();
    endFrame();
    EXPECT_EQ(field->getResult(), FightLayer::kResultStopped);
    EXPECT_TRUE(field->getMonsters().empty());
    EXPECT_TRUE(field->getWaiting().empty());
    EXPECT_EQ(onField->getParent(), nullptr);
    EXPECT_EQ(onField->getReferenceCount(), 1u);
    onField->release();
}

// Numbers float up when positive and jump sideways when not: left on the party, right on a monster.
TEST_F(FightFieldTest, DamageNumbersMoveByTheirSignAndTarget) {
    makeField(0, kOneGroup);
    const Vec2 from{300.0f, 500.0f};
    // The text drops the fraction and the minus sign: 42.7 gives .42 and -42 gives /42. In these
    // rows the leading dot belongs to a positive number of type 0. Zero counts as not positive, so
    // it jumps.
    struct Row {
        int type;
        float value;
        const char* text;
        int dx; // sign of the sideways move
        bool up;
    } rows[] = {{0, 42.7f, ".42", 0, true},
                {0, -42.0f, "/42", -1, false},
                {1, -7.0f, "/7", 1, false},
                {1, 0.0f, "/0", 1, false},
                {2, 5.0f, "/5", 0, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const size_t before = field->getChildrenCount();
        field->showDamageNum(row.type, from, row.value);
        ASSERT_EQ(field->getChildrenCount(), before + 1);
        auto* label = dynamic_cast<tessel::Label*>(field->getChildren().back());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), row.text);
        EXPECT_EQ(label->getLocalZOrder(), 3);
        // 45 frames fall within the movement. With the 70 stepped later they make 115, past its
        // end, so the label must be gone by then.
        step(45);
        const Vec2 p = label->getPosition();
        if (row.up) {
            EXPECT_FLOAT_EQ(p.x, from.x);
            EXPECT_GT(p.y, from.y + 50.0f);
        } else {
            // Multiplying by dx lets one comparison serve both directions. For dx = -1 and a start
            // at 300 it reads -p.x > -280, so the label must be left of 280.
            EXPECT_GT(p.x * static_cast<float>(row.dx), from.x * static_cast<float>(row.dx) + 20.0f);
            EXPECT_GT(p.y, from.y); // the jump's arc is above its start half-way
        }
        step(70);
        EXPECT_EQ(field->getChildrenCount(), before); // gone at the end
    }
}

// A number jumping off a monster at the right edge lands whole on the screen, as one off the party at
// the left edge does.
TEST_F(FightFieldTest, DamageNumbersJumpingSidewaysLandOnTheScreen) {
    // A view of the game's width, for the visible rectangle the numbers keep to.
    tessel::test::SurfaceView view;
    // Frame and design size are equal, so the visible width is the full 640.
    view.setFrameSize(640.0f, 960.0f);
    view.setDesignResolutionSize(640.0f, 960.0f, tessel::ResolutionPolicy::CONTAIN);
    // The view is a local object, so the Director must be given null again before the test ends.
    tessel::Director::getInstance()->setOpenGLView(&view);
    makeField(0, kOneGroup);
    const float width = tessel::Director::getInstance()->getVisibleSize().width;
    ASSERT_EQ(width, 640.0f);
    // Type 1 jumps right from x 620 and from 440, and type 0 jumps left from 20.
    struct Row {
        int type;
        float x;
    } rows[] = {{1, width - 20.0f}, {1, width - 200.0f}, {0, 20.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.x);
        field->showDamageNum(row.type, {row.x, 500.0f}, -227.0f);
        auto* label = dynamic_cast<tessel::Label*>(field->getChildren().back());
        ASSERT_NE(label, nullptr);
        // Half the width turns the label's centre into its two edges, which both have to be on the
        // screen with a slack of 1.
        const float half = label->getContentSize().width / 2.0f;
        step(105); // the jump's end is at 108 frames
        const float x = label->getPositionX();
        EXPECT_GE(x - half, -1.0f);
        EXPECT_LE(x + half, width + 1.0f);
        // 105 + 10 = 115 frames: this label has left before the next row takes the last child for
        // its own.
        step(10);
    }
    tessel::Director::getInstance()->setOpenGLView(nullptr);
}

TEST_F(FightFieldTest, WeaknessTipsOnlyForFireThunderAndIce) {
    makeField(0, kOneGroup);
    // Whether a tip shows depends on type and value together: 6 gives none for type 1 but does for
    // type 2.
    struct Row {
        int type, value;
        bool shown;
    } rows[] = {{1, 0, true}, {1, 2, true}, {1, 3, false}, {1, 6, false}, {2, 6, true}, {0, 2, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.type << " " << row.value);
        const size_t before = field->getChildrenCount();
        field->showExpTip(row.type, row.value, {100.0f, 100.0f});
        EXPECT_EQ(field->getChildrenCount(), before + (row.shown ? 1 : 0));
        step(65); // a rise of 1 s, then it leaves
        EXPECT_EQ(field->getChildrenCount(), before);
    }
}

TEST_F(FightFieldTest, AFallenPartyLosesOrIsOfferedARebornOnceTheMonstersAreIdle) {
    makeField(0, kOneGroup);
    startAndWalkIn();
    party->setDead(true);
    // Dead and reborn pending are separate flags. With both set the fight makes the offer;
    // clearing the second while the party stays dead turns the result into a loss.
    party->setRebornPending(true);
    Monster* monster = field->getMonsters().at(0);
    // A monster in the middle of an action holds the decision back, so the result is still running
    // two steps later and changes one step after the monster is idle.
    monster->setIdle(false);
    step(2);
    EXPECT_EQ(field->getResult(), FightLayer::kResultRunning);
    monster->setIdle(true);
    step(1);
    EXPECT_EQ(field->getResult(), FightLayer::kResultRebornOffer);
    EXPECT_EQ(level->rebornOffers, 1);
    step(3);
    EXPECT_EQ(field->getResult(), FightLayer::kResultRebornOffer); // the offer is open
    party->setRebornPending(false);                                // declined
    step(1);
    EXPECT_EQ(field->getResult(), FightLayer::kResultLost);
    step(1);
    EXPECT_EQ(field->getResult(), FightLayer::kResultSettling);
}

TEST_F(FightFieldTest, TheEndStoryStartsOverTheLastMonsterHeldInItsStandPose) {
    // The recording scene answers for part 2 with this flag, so it has to be set before the last
    // monster dies.
    fightScene.endStory = true;
    makeField(0, kOneGroup);
    startAndWalkIn();
    Monster* last = field->getMonsters().at(0);
    ASSERT_TRUE(last->isLastMonster());
    last->hurt(3, 0, 1.0e9f, 0.0f);
    // The recording scene notes the story but does not report its end, so the phase stays at story
    // and the result at running.
    step(60);
    EXPECT_EQ(fightScene.storiesRun, std::vector<int>{2});
    EXPECT_EQ(field->getPhase(), FightLayer::kPhaseStory);
    EXPECT_EQ(field->getResult(), FightLayer::kResultRunning);
    EXPECT_EQ(last->getParent(), field); // held for the story
}

TEST_F(FightFieldTest, ADungeonCountsItsMissionsAndItsMoves) {
    makeField(3, -2);
    field->startFight();
    ASSERT_NE(field->getDungeonTask(), nullptr);
    EXPECT_EQ(field->getMovesLeft(), 10);
    EXPECT_EQ(field->getMissionProgress(0), 0);
    EXPECT_EQ(field->getMissionGoal(0), 5);
    // A kind the task lacks answers -1, which tells it from a mission with nothing done yet.
    EXPECT_EQ(field->getMissionProgress(3), -1);
    // The saying is shown by a character, so one is put into the recording party's first slot
    // before the round starts.
    Role* first = RoleHap::create(0);
    party->setTeamRole(0, 0, first);
    field->startRound(0); // the fight's first turn: the task's saying for 10 s
    EXPECT_TRUE(first->hasDialog());
    EXPECT_EQ(first->getDialogText(), "go");
    // At 60 frames a second, 590 frames end just short of the 10 s and the 20 after them pass it.
    step(590);
    EXPECT_TRUE(first->hasDialog());
    step(20);
    EXPECT_FALSE(first->hasDialog());
    field->addMissionProgress(0, 3);
    field->addMissionProgress(2, 3); // no mission of that kind
    // Mission 0 stands at 3 of 5 and moves are left, so this round decides nothing.
    field->startRound(1);
    EXPECT_EQ(field->getResult(), FightLayer::kResultRunning);
    // Kind -1 uses up moves instead of advancing a mission, and 10 is the whole supply.
    field->addMissionProgress(-1, 10);
    field->startRound(1);
    ASSERT_EQ(party->hits.size(), 1u); // out of moves: the party falls
    // The recording party notes the blow without dying, so the same fight can go on to the win
    // below.
    EXPECT_FLOAT_EQ(party->hits[0].damage, 1.0e9f);
    field->addMissionProgress(0, 9);
    // 3 + 9 would be 12, but progress stops at the goal of 5.
    EXPECT_EQ(field->getMissionProgress(0), 5);
    field->startRound(1);
    // The met goal wins at the start of the round although the moves are used up.
    EXPECT_EQ(field->getResult(), FightLayer::kResultWon);
}
