// The round states on a real board in a fight: the crush, refill and fall with their delays, a cascade,
// the item round, the monsters' turn with counting icons, the buffs, and the settlement. The board's
// crush and fall steps answer through recording hooks that lay out the next board.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "board/BoardGuide.h"
#include "board/BoardScreenFixture.h"
#include "board/CrushLayer.h"
#include "board/EleIcon.h"
#include "board/WaitTouchState.h"
#include "data/ParamMgr.h"
#include "data/ParamRecords.h"
#include "fight/BalanceFormulas.h"
#include "fight/FightHooks.h"
#include "fight/FightLayer.h"
#include "fight/Player.h"
#include "level/BuffRoundState.h"
#include "level/CreateAnimState.h"
#include "level/CrushAnimState.h"
#include "level/FallAnimState.h"
#include "level/GameLayer.h"
#include "level/ItemRoundState.h"
#include "level/MonsterAttState.h"
#include "level/MonsterWaitState.h"
#include "level/RoundHooks.h"
#include "level/SettleState.h"
#include "rewards/RewardItem.h"

using namespace board;

namespace {

// No match; (0, 2) with (0, 3) makes the bottom row's three 0s.
const char* const kPlayable[kRows] = {"01230123", "23012301", "01230123", "23012301",
                                      "01230123", "23012301", "00103012"};
// The same with three 0s on the bottom row already: a refill that lands like this cascades.
const char* const kCascade[kRows] = {"01230123", "23012301", "01230123", "23012301",
                                     "01230123", "23012301", "00013012"};

class RecordingGuide : public BoardGuide {
public:
    void tryStartStep(int trigger) override { started.push_back(trigger); }
    void tryEndStep(int trigger) override { ended.push_back(trigger); }
    std::vector<int> started, ended;
};

class RoundStates : public BoardScreenTest {
protected:
    void SetUp() override {
        BoardScreenTest::SetUp();
        RoundHooks hooks;
        hooks.removeCollected = [this](CrushLayer*) { return collects; };
        hooks.triggerHealer = [this](CrushLayer*) { return heals; };
        hooks.doCrush = [this](CrushLayer*) {
            ++crushes;
            return true;
        };
        hooks.planRefill = [this](CrushLayer* board) { planMatchCounts.push_back(board->getMatchCount()); };
        // The fall lays out the next board of the script (or keeps the board) and lands when the test says.
        hooks.doFall = [this](CrushLayer* board) {
            ++falls;
            // The refill: a cell the round emptied takes the leaving icon back.
            for (int index = 0; index < kCells; ++index) {
                if (!board->getEleIcon(index / kColumns, index % kColumns)) {
                    ++emptiedAtFall;
                    board->setEleIcon(index / kColumns, index % kColumns, leaving);
                }
            }
            if (!nextBoards.empty()) {
                layOut(*nextBoards.front());
                nextBoards.erase(nextBoards.begin());
            }
            board->setFallDone(landAtOnce);
        };
        hooks.needsFall = [this](CrushLayer*) { return needsFall; };
        hooks.tickRound = [this](EleIcon* icon) {
            ++ticks;
            return icon == leaving;
        };
        hooks.dungeonId = [] { return 4; };
        hooks.showResult = [this](bool won, int exp, int extra, const std::array<float, 4>& shares) {
            results.push_back({won, exp, extra, shares});
        };
        hooks.endLevelFight = [this] { ++levelEnds; };
        RoundHookSet::set(hooks);
        FightHooks fightHooks;
        fightHooks.isBossStage = [this](int) { return bossStage; };
        fightHooks.dungeonIndex = [] { return 1; };
        FightHookSet::set(fightHooks);
    }
    void TearDown() override {
        RoundHookSet::set({});
        FightHookSet::set({});
        BoardScreenTest::TearDown();
    }

    void enterFight(int mode) {
        level = GameLayer::create();
        level->setFightMode(mode);
        level->setStageId(5);
        scene->addChild(level);
        field = FightLayer::create();
        scene->addChild(field);
        party = Player::create();
        scene->addChild(party);
        ASSERT_NE(makeBoard(), nullptr);
        layOut(kPlayable);
        crush->getStateMachine()->changeState(WaitTouchState::instance());
    }

    /// Follows the board's states frame by frame for the seconds, naming each change once.
    std::vector<const void*> statesOver(float seconds) {
        std::vector<const void*> seen{crush->getStateMachine()->getCurrentState()};
        for (int frame = 0; frame < int(std::lround(seconds * 60.0f)); ++frame) {
            step();
            const void* now = crush->getStateMachine()->getCurrentState();
            if (now != seen.back()) {
                seen.push_back(now);
            }
        }
        return seen;
    }

    struct Result {
        bool won;
        int exp;
        int extra;
        std::array<float, 4> shares;
    };

    GameLayer* level = nullptr;
    FightLayer* field = nullptr;
    Player* party = nullptr;
    bool collects = false;
    bool heals = false;
    bool needsFall = true;
    bool landAtOnce = true;
    bool bossStage = false;
    EleIcon* leaving = nullptr;
    int crushes = 0;
    int falls = 0;
    int emptiedAtFall = 0;
    int ticks = 0;
    int levelEnds = 0;
    std::vector<int> planMatchCounts;
    std::vector<const char* const (*)[kRows]> nextBoards;
    std::vector<Result> results;
    InstanceTask task{7, 0, 20, 0, {}, {}, {{0, 10}}, "Break the ice"};
};

TEST_F(RoundStates, ACascadeCrushesAgainWithoutAMonsterTurnOrAMove) {
    enterFight(3);
    field->setDungeonTask(&task);
    field->setPhase(3);
    nextBoards = {&kCascade, &kPlayable};
    level->addCombo();
    tap(0, 2);
    tap(0, 3);
    step(13);
    ASSERT_TRUE(inState(CrushAnimState::instance()));
    EXPECT_EQ(field->getMovesLeft(), 19);

    // Crush, plan, fall; the landed board matches and crushes again; the second refill lands without a
    // match and only then the party, the monsters' turn and the buffs follow.
    std::vector<const void*> states = statesOver(3.0f);
    std::erase(states, FallAnimState::instance()); // it lands within the frame it starts or the next
    const std::vector<const void*> expected = {CrushAnimState::instance(),   CreateAnimState::instance(),
                                               CrushAnimState::instance(),   CreateAnimState::instance(),
                                               MonsterWaitState::instance(), MonsterAttState::instance(),
                                               BuffRoundState::instance(),   WaitTouchState::instance()};
    EXPECT_EQ(states, expected);
    EXPECT_EQ(crushes, 2);
    EXPECT_EQ(falls, 2);
    EXPECT_EQ(field->getMovesLeft(), 19) << "a cascade costs no move";
    EXPECT_EQ(level->getCombo(), 0) << "the one monsters' turn reset the combo";
}

TEST_F(RoundStates, ATurnWithNothingActivePassesTheThreeStatesAndLiftsTheOverlayInTheFight) {
    enterFight(1);
    field->setPhase(3);
    crush->getOverlay()->setVisible(true);
    crush->getStateMachine()->changeState(MonsterWaitState::instance());
    const std::vector<const void*> states = statesOver(0.7f);
    const std::vector<const void*> expected = {MonsterWaitState::instance(), MonsterAttState::instance(),
                                               BuffRoundState::instance(), WaitTouchState::instance()};
    EXPECT_EQ(states, expected);
    EXPECT_FALSE(crush->getOverlay()->isVisible());
    EXPECT_TRUE(level->isTurnTimerRunning()) << "endless mode restarts its turn timer";
    EXPECT_EQ(ticks, 0) << "no icon was counting";
}

TEST_F(RoundStates, BetweenGroupsTheBuffsLeaveTheOverlayToTheFightField) {
    enterFight(1);
    field->setPhase(2);
    crush->getOverlay()->setVisible(true);
    crush->getStateMachine()->changeState(BuffRoundState::instance());
    step(29);
    EXPECT_TRUE(inState(BuffRoundState::instance())) << "the buffs take 0.5 s";
    step(2);
    EXPECT_TRUE(inState(WaitTouchState::instance()));
    EXPECT_TRUE(crush->getOverlay()->isVisible());
    EXPECT_FALSE(level->isTurnTimerRunning());
}

TEST_F(RoundStates, AnIconWhoseCountdownEndsLeavesAndTheUncheckedRefillLeadsToTheBuffs) {
    enterFight(0);
    level->setGuideFight(true);
    RecordingGuide guide;
    field->setPhase(3);
    crush->activateAll();
    leaving = crush->getEleIcon(3, 4);
    nextBoards = {&kCascade};
    landAtOnce = false;
    level->addCombo();
    crush->setMatchCount(2);
    crush->getStateMachine()->changeState(MonsterAttState::instance());
    EXPECT_EQ(ticks, kCells) << "every counting icon counts a round";
    EXPECT_EQ(planMatchCounts, std::vector<int>{0});
    EXPECT_EQ(falls, 1);
    EXPECT_EQ(emptiedAtFall, 1) << "the icon left its cell before the refill";
    EXPECT_EQ(level->getCombo(), 0);
    EXPECT_EQ(guide.started, std::vector<int>{2});
    step(5);
    EXPECT_TRUE(inState(MonsterAttState::instance())) << "waits for the fall";
    EXPECT_TRUE(guide.ended.empty());
    crush->setFallDone(true);
    step();
    EXPECT_TRUE(inState(BuffRoundState::instance())) << "the landed match is not checked";
    EXPECT_EQ(guide.ended, std::vector<int>{2});
}

TEST_F(RoundStates, AnItemRoundRefillsAndWaitsForTheNextTouchWithNoMonsterTurn) {
    enterFight(0);
    field->setPhase(3);
    crush->activateAll();
    level->addCombo();
    landAtOnce = false;
    nextBoards = {&kCascade};
    crush->setMatchCount(3);
    crush->getStateMachine()->changeState(ItemRoundState::instance());
    EXPECT_EQ(planMatchCounts, std::vector<int>{0});
    step(3);
    EXPECT_TRUE(inState(ItemRoundState::instance()));
    crush->setFallDone(true);
    step();
    EXPECT_TRUE(inState(WaitTouchState::instance())) << "the refill's match is the player's to use";
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(level->getCombo(), 1);

    // Nothing to fill: no refill at all.
    needsFall = false;
    crush->getStateMachine()->changeState(ItemRoundState::instance());
    EXPECT_EQ(falls, 1);
    step();
    EXPECT_TRUE(inState(WaitTouchState::instance()));
}

TEST_F(RoundStates, ACrushAfterACollectionTakesLonger) {
    enterFight(0);
    collects = true;
    crush->getStateMachine()->changeState(CrushAnimState::instance());
    step(5);
    EXPECT_EQ(crushes, 0) << "the collection plays first";
    step(2);
    EXPECT_EQ(crushes, 1);
    step(34);
    EXPECT_TRUE(inState(CrushAnimState::instance()));
    step(2);
    EXPECT_TRUE(inState(CreateAnimState::instance())) << "0.1 s and 0.6 s: 0.7 s in all";
}

TEST(SettleNames, LevelNamesByMode) {
    struct Row {
        int mode;
        const char* name;
    };
    for (const Row& row : {Row{0, "stage_5"}, Row{1, "stage_5"}, Row{2, "stage_2_5"}, Row{3, "stage_3_4"}}) {
        EXPECT_EQ(SettleState::levelName(row.mode, 5, 4), row.name) << row.mode;
    }
}

TEST(SettleNames, ColourSharesAreTheCrushedCountsOverTheirSumAndEvenWhenNothingWasCrushed) {
    const int32_t counts[4] = {1, 3, 0, 4};
    EXPECT_EQ(SettleState::colourShares(counts), (std::array<float, 4>{0.125f, 0.375f, 0.0f, 0.5f}));
    const int32_t none[4] = {};
    EXPECT_EQ(SettleState::colourShares(none), (std::array<float, 4>{0.25f, 0.25f, 0.25f, 0.25f}));
}

TEST_F(RoundStates, AWonDungeonFightSettlesOnceWithItsExperienceAndStopsTheFlow) {
    enterFight(3);
    field->setResult(2);
    field->setFightExp(30);
    ParamMgr* params = ParamMgr::getInstance();
    ASSERT_NE(params, nullptr);
    // A pending crush of the flow must not change the state after the settlement.
    crush->getStateMachine()->changeState(CrushAnimState::instance());
    crush->getStateMachine()->changeState(SettleState::instance());
    EXPECT_FALSE(crush->isVisible());
    stepSeconds(1.4f);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(crushes, 0) << "the pending crush was stopped";
    stepSeconds(0.2f);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].won);
    RewardList none;
    EXPECT_EQ(results[0].exp, 30 + dungeonReward(1, *field->getStandardTeam(), nullptr, 0, none))
        << "dungeon 1 adds its experience";
    EXPECT_EQ(results[0].extra, 0);
    EXPECT_EQ(results[0].shares, (std::array<float, 4>{0.25f, 0.25f, 0.25f, 0.25f}));
    EXPECT_EQ(levelEnds, 1);
    EXPECT_TRUE(inState(SettleState::instance()));
    stepSeconds(2.0f);
    EXPECT_EQ(results.size(), 1u) << "the result is reported once";
}

TEST_F(RoundStates, TheReliveCreditMovesOffBossStagesOnly) {
    struct Row {
        int result;
        bool boss;
        int credit;
    };
    // The credit starts at 6: a win takes 4, a loss adds 2, a boss stage keeps it.
    for (const Row& row : {Row{2, false, 2}, Row{1, false, 8}, Row{1, true, 6}, Row{2, true, 6}}) {
        SCOPED_TRACE(testing::Message() << row.result << (row.boss ? " boss" : ""));
        enterFight(0);
        ParamMgr* params = ParamMgr::getInstance();
        params->changeReliveCredit(0);
        params->changeReliveCredit(0);
        params->changeReliveCredit(0);
        const int before = params->getReliveCredit();
        bossStage = row.boss;
        field->setResult(row.result);
        crush->getStateMachine()->changeState(SettleState::instance());
        EXPECT_EQ(params->getReliveCredit() - before, row.credit - 6);
        scene->removeAllChildren();
        step();
        ParamMgr::destroyInstance();
    }
}

} // namespace
