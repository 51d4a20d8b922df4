// The round states on a real board in a fight: the crush, refill and fall with their delays, a cascade,
// the item round, the monsters' turn with counting icons, the buffs, and the settlement.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "board/BoardScreenFixture.h"
#include "board/CreateAnimState.h"
#include "board/CrushAnimState.h"
#include "board/CrushLayer.h"
#include "board/EleIcon.h"
#include "board/FallAnimState.h"
#include "board/ItemRoundState.h"
#include "board/WaitTouchState.h"
#include "data/AchieveMgr.h"
#include "data/ParamMgr.h"
#include "data/ParamRecords.h"
#include "fight/BalanceFormulas.h"
#include "fight/FightLayer.h"
#include "fight/FightSceneListener.h"
#include "fight/Player.h"
#include "level/BoardGuide.h"
#include "level/BuffRoundState.h"
#include "level/GameLayer.h"
#include "level/MonsterAttState.h"
#include "level/MonsterWaitState.h"
#include "level/RoundSceneListener.h"
#include "level/SettleState.h"
#include "rewards/MagPieMgr.h"
#include "rewards/PopRewardLayer.h"
#include "rewards/RecordingMenu.h"
#include "rewards/RewardItem.h"

using namespace board;

namespace {

// The same swap; when the three 0s go, columns 0 to 2 fall one cell and lay 1, 2, 2 beside the 2 of
// column 3: the landed board matches again.
const char* const kCascading[kRows] = {"01230123", "23012301", "01230123", "30112301",
                                       "21030123", "12201301", "00203312"};

// A level screen that counts the ends of its fight the settlement asks for.
class EndCountingLevel : public GameLayer {
public:
    // Repeats the two-step creation because GameLayer::create would build a plain GameLayer
    // without the counter. A failed init deletes the object and gives null; otherwise the pool
    // owns it, so the caller must add it to a parent to keep it.
    static EndCountingLevel* create() {
        auto* level = new EndCountingLevel();
        if (!level->init()) {
            delete level;
            return nullptr;
        }
        level->autorelease();
        return level;
    }
    // Counts first and then lets the real ending run, so the settlement behaves as in the game.
    void endFight() override {
        ++ends;
        GameLayer::endFight();
    }
    int ends = 0;
};

// Also the scene around the fight: the results shown are written down; the dungeon fought and whether
// the stage is a boss stage are the fields'.
class RoundStates : public BoardScreenTest, public FightSceneListener, public RoundSceneListener {
public:
    // Keeps each call instead of the last one, so a result reported twice shows as two entries.
    void showResult(bool won, int exp, int extra, const std::array<float, 4>& shares) override {
        results.push_back({won, exp, extra, shares});
    }
    // Answers the same for each stage: the test decides through bossStage, which it must set
    // before the settlement starts.
    bool isBossStage(int) override { return bossStage; }
    int dungeonIndex() override { return dungeon; }

protected:
    void SetUp() override {
        BoardScreenTest::SetUp();
        RoundSceneListener::set(this);
        FightSceneListener::set(this);
    }
    // The fixture is itself both listeners, so it takes itself off before the base tears down the
    // screen and before it is destroyed.
    void TearDown() override {
        RoundSceneListener::set(nullptr);
        FightSceneListener::set(nullptr);
        BoardScreenTest::TearDown();
    }

    // Mode and stage are set before the level joins the scene. The fight field and the party are
    // fetched from the level just made, then the board is laid with a known layout; a test that
    // needs other icons calls layOut again. The scene owns the level, so the pointers hold until
    // its children are removed.
    void enterFight(int mode) {
        level = EndCountingLevel::create();
        ASSERT_NE(level, nullptr);
        level->setFightMode(mode);
        level->setStageId(5);
        scene->addChild(level);
        field = level->getFightLayer();
        ASSERT_NE(field, nullptr);
        party = Player::getInstance();
        ASSERT_NE(makeBoard(), nullptr);
        layOut(kPlayable);
        crush->getStateMachine()->changeState(WaitTouchState::instance());
    }

    /// Follows the board's states frame by frame for the seconds, naming each change once.
    std::vector<const void*> statesOver(float seconds) {
        // The list starts with the state the board is already in, so an expected sequence begins
        // with the state the test has just entered.
        std::vector<const void*> seen{turnState()};
        // 0.7 s are 42 frames. The product is rounded, as cutting it off could lose a frame when
        // it falls just under a whole number.
        for (int frame = 0; frame < int(std::lround(seconds * 60.0f)); ++frame) {
            step();
            const void* now = turnState();
            // The state is looked at once after each frame, so one that is entered and left within
            // a single frame does not appear. The states are single instances, and comparing
            // addresses is enough.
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

    /// How many cells are empty now.
    int emptyCells() const {
        // Counts on a snapshot of the types, so an icon still falling counts as present once its
        // cell has been given one.
        const std::vector<int32_t> types = boardTypes();
        return int(std::count(types.begin(), types.end(), kEmptyCell));
    }

    EndCountingLevel* level = nullptr;
    FightLayer* field = nullptr;
    Player* party = nullptr;
    bool bossStage = false;
    // The dungeon index the settlement is told. Like bossStage it is asked for during the
    // settlement, so a test may change it after enterFight.
    int dungeon = 1;
    std::vector<Result> results;
    // The fight field is given a pointer to this task, so it is a member and not a local of a
    // helper. The 20 is its allowance of moves: one swap leaves 19.
    InstanceTask task{7, 0, 20, 0, {}, {}, {{0, 10}}, "Break the ice"};
};

TEST_F(RoundStates, ACascadeCrushesAgainWithoutAMonsterTurnOrAMove) {
    enterFight(3);
    field->setDungeonTask(&task);
    field->setPhase(3);
    // With no monster on the field the party would hold its attacks: this board fights no one.
    party->removeFromParent();
    layOut(kCascading);
    // Raises the combo above 0, so that the reset checked at the end can be seen.
    level->addCombo();
    // Swaps columns 2 and 3 of the bottom row, the last string of the layout: 00203312 becomes
    // 00023312, with three 0s in a row.
    tap(0, 2);
    tap(0, 3);
    step(13);
    ASSERT_TRUE(inState(CrushAnimState::instance()));
    EXPECT_EQ(field->getMovesLeft(), 19);

    // Crush, plan, fall; the landed board matches and crushes again; only when a refill lands without a
    // match do the party, the monsters' turn and the buffs follow, once.
    std::vector<const void*> states = statesOver(5.0f);
    std::erase(states, FallAnimState::instance());
    // The first four and last four states are compared, so eight is the least that keeps the two
    // slices apart. Refilled icons may happen to match again and add more pairs of crush and plan
    // in between, which is why the middle is left open.
    ASSERT_GE(states.size(), 8u);
    const std::vector<const void*> first(states.begin(), states.begin() + 4);
    const std::vector<const void*> last(states.end() - 4, states.end());
    EXPECT_EQ(first, (std::vector<const void*>{CrushAnimState::instance(), CreateAnimState::instance(),
                                               CrushAnimState::instance(), CreateAnimState::instance()}));
    EXPECT_EQ(last, (std::vector<const void*>{MonsterWaitState::instance(), MonsterAttState::instance(),
                                              BuffRoundState::instance(), WaitTouchState::instance()}));
    // However many cascades ran, the monsters get a single turn, after the last of them.
    EXPECT_EQ(std::count(states.begin(), states.end(), MonsterAttState::instance()), 1);
    EXPECT_EQ(field->getMovesLeft(), 19) << "a cascade costs no move";
    EXPECT_EQ(level->getCombo(), 0) << "the one monsters' turn reset the combo";
    EXPECT_EQ(emptyCells(), 0) << "every crushed cell was refilled";
    EXPECT_GT(crush->getCrushedCounts()[0], 0);
    EXPECT_GT(crush->getCrushedCounts()[2], 0) << "the cascade's 2s were crushed";
}

TEST_F(RoundStates, ATurnWithNothingActivePassesTheThreeStatesAndLiftsTheOverlayInTheFight) {
    enterFight(1);
    field->setPhase(3);
    crush->getOverlay()->setVisible(true);
    const std::vector<int32_t> before = boardTypes();
    // Enters the turn directly, without a swap, so the states seen come from the turn alone. Phase
    // 3 is the running fight: there the buffs lift the overlay and start the timer again.
    level->getRoundDriver().takeTurn(crush, MonsterWaitState::instance());
    // Long enough for the 0.5 s of the buffs with some frames to spare.
    const std::vector<const void*> states = statesOver(0.7f);
    const std::vector<const void*> expected = {MonsterWaitState::instance(), MonsterAttState::instance(),
                                               BuffRoundState::instance(), WaitTouchState::instance()};
    EXPECT_EQ(states, expected);
    EXPECT_FALSE(crush->getOverlay()->isVisible());
    EXPECT_TRUE(level->isTurnTimerRunning()) << "endless mode restarts its turn timer";
    EXPECT_EQ(boardTypes(), before) << "no icon was counting, nothing fell";
}

TEST_F(RoundStates, BetweenGroupsTheBuffsLeaveTheOverlayToTheFightField) {
    enterFight(1);
    field->setPhase(2);
    crush->getOverlay()->setVisible(true);
    level->getRoundDriver().takeTurn(crush, BuffRoundState::instance());
    // 29 frames are 0.483 s, just short of the 0.5 s; two more make 0.517 s.
    step(29);
    EXPECT_TRUE(inState(BuffRoundState::instance())) << "the buffs take 0.5 s";
    step(2);
    EXPECT_TRUE(inState(WaitTouchState::instance()));
    // In phase 2 the board goes back to waiting as usual, but the overlay stays up and the turn
    // timer stays off, unlike in phase 3.
    EXPECT_TRUE(crush->getOverlay()->isVisible());
    EXPECT_FALSE(level->isTurnTimerRunning());
}

TEST_F(RoundStates, AnIconWhoseCountdownEndsLeavesAndTheUncheckedRefillLeadsToTheBuffs) {
    enterFight(0);
    level->setGuideFight(true);
    RecordingGuide guide;
    field->setPhase(3);
    EleIcon* boom = crush->getEleIcon(3, 4);
    boom->changeType(5, 0);
    // Leaving the board drops the board's hold on the icon. The extra reference keeps it alive for
    // the check of its parent, and the release at the end of the test gives it back.
    boom->retain();
    EleIcon* waiting = crush->getEleIcon(5, 1);
    waiting->changeType(5, 0);
    const int waitingRounds = waiting->getRoundsLeft();
    // This icon must have more than one round left, or it would leave together with the other one
    // and could not show a plain count.
    ASSERT_GT(waitingRounds, 1);
    // Counts down to the last round. tickRound must answer false on the way, since true would mean
    // that the countdown had ended too early; the monsters' turn then makes the final tick.
    while (boom->getRoundsLeft() > 1) {
        ASSERT_FALSE(boom->tickRound());
    }
    crush->activateAll();
    level->addCombo();
    // The match count and the combo are set above 0 so that their reset shows.
    crush->setMatchCount(2);
    level->getRoundDriver().takeTurn(crush, MonsterAttState::instance());
    // No frame has been stepped yet: entering the state already ticks the icons, removes the
    // finished one, resets the counts and plans the refill.
    EXPECT_EQ(boom->getParent(), nullptr) << "its countdown ended: it left the board";
    EXPECT_EQ(waiting->getRoundsLeft(), waitingRounds - 1) << "every counting icon counts a round";
    EXPECT_EQ(crush->getMatchCount(), 0);
    EXPECT_FALSE(crush->isFallDone()) << "the refill falls";
    EXPECT_EQ(level->getCombo(), 0);
    EXPECT_EQ(guide.started, std::vector<int>{2});
    step(5);
    EXPECT_TRUE(inState(MonsterAttState::instance())) << "waits for the fall";
    EXPECT_TRUE(guide.ended.empty());
    std::vector<const void*> states = statesOver(2.0f);
    // No crush state appears between the fall and the buffs, so a match made by this refill stays
    // on the board.
    EXPECT_EQ(states, (std::vector<const void*>{MonsterAttState::instance(), BuffRoundState::instance(),
                                                WaitTouchState::instance()}))
        << "the refill is not checked for matches";
    EXPECT_EQ(guide.ended, std::vector<int>{2});
    EXPECT_EQ(emptyCells(), 0);
    boom->release();
}

TEST_F(RoundStates, AnItemRoundRefillsAndWaitsForTheNextTouchWithNoMonsterTurn) {
    enterFight(0);
    field->setPhase(3);
    EleIcon* counting = crush->getEleIcon(5, 1);
    counting->changeType(5, 0);
    // The rounds and the combo are noted as witnesses: a monsters' turn would lower the one and
    // reset the other, and an item round must do neither.
    const int rounds = counting->getRoundsLeft();
    crush->activateAll();
    level->addCombo();
    // What an item broke: two cells emptied.
    for (const BoardCell cell : {BoardCell{2, 2}, BoardCell{3, 6}}) {
        // The icon is fetched before its cell is cleared, and the cell is cleared before the node
        // is removed. The other way round, the board would hold a pointer to an icon that may
        // already be freed.
        EleIcon* icon = crush->getEleIcon(cell.row, cell.col);
        crush->setEleIcon(cell.row, cell.col, nullptr);
        icon->removeFromParent();
    }
    crush->setMatchCount(3);
    crush->getStateMachine()->changeState(ItemRoundState::instance());
    EXPECT_EQ(crush->getMatchCount(), 0);
    EXPECT_FALSE(crush->isFallDone());
    step(3);
    EXPECT_TRUE(inState(ItemRoundState::instance())) << "waits for the fall";
    const std::vector<const void*> states = statesOver(2.0f);
    EXPECT_EQ(states, (std::vector<const void*>{ItemRoundState::instance(), WaitTouchState::instance()}))
        << "no check, no monsters' turn, no buffs";
    EXPECT_EQ(emptyCells(), 0);
    EXPECT_EQ(counting->getRoundsLeft(), rounds) << "no icon counted a round";
    EXPECT_EQ(level->getCombo(), 1);

    // Nothing to fill: back to waiting at once, nothing moves.
    const std::vector<int32_t> full = boardTypes();
    crush->getStateMachine()->changeState(ItemRoundState::instance());
    // With no empty cell there is no fall to wait for, so one frame is enough to go back to
    // waiting.
    EXPECT_TRUE(crush->isFallDone());
    step();
    EXPECT_TRUE(inState(WaitTouchState::instance()));
    EXPECT_EQ(boardTypes(), full);
}

TEST_F(RoundStates, ACrushAfterACollectionTakesLonger) {
    enterFight(0);
    const char* const withThunder[kRows] = {"01230123", "23012301", "01230123", "23012301",
                                            "01230123", "23012301", "00013012"};
    layOut(withThunder);
    // The 3 at column 4 of the bottom row becomes the piece to collect. It lies outside the match
    // of 0s in columns 0 to 2, so its collection and their crush can be watched apart.
    crush->getEleIcon(0, 4)->changeType(7, 0);
    ASSERT_TRUE(crush->checkCrush());
    crush->getStateMachine()->changeState(CrushAnimState::instance());
    EXPECT_EQ(crush->getEleIcon(0, 4), nullptr) << "the thunder was collected at once";
    // 5 frames are 0.083 s, before the 0.1 s are over; two more make 0.117 s.
    step(5);
    EXPECT_NE(crush->getEleIcon(0, 0), nullptr) << "the collection plays first";
    step(2);
    EXPECT_EQ(crush->getEleIcon(0, 0), nullptr) << "crushed after 0.1 s";
    // 7 + 34 = 41 frames, 0.683 s, still inside the 0.7 s; two more frames make 0.717 s.
    step(34);
    EXPECT_TRUE(inState(CrushAnimState::instance()));
    step(2);
    EXPECT_TRUE(inState(CreateAnimState::instance())) << "0.1 s and 0.6 s: 0.7 s in all";
}

TEST_F(RoundStates, APlainCrushTakesHalfASecond) {
    enterFight(0);
    const char* const matched[kRows] = {"01230123", "23012301", "01230123", "23012301",
                                        "01230123", "23012301", "00013012"};
    layOut(matched);
    ASSERT_TRUE(crush->checkCrush());
    crush->getStateMachine()->changeState(CrushAnimState::instance());
    step(2);
    EXPECT_EQ(crush->getEleIcon(0, 0), nullptr) << "no collection: crushed with no wait";
    // 30 frames since the state was entered. The half second runs from the crush, which came in
    // one of the first two frames, so the state has not ended yet; at 33 frames it has.
    step(28);
    EXPECT_TRUE(inState(CrushAnimState::instance()));
    step(3);
    EXPECT_TRUE(inState(CreateAnimState::instance())) << "0.5 s after the crush";
}

TEST_F(RoundStates, AFightFieldWhoseFightIsOverSettlesTheBoardOnce) {
    enterFight(0);
    field->scheduleUpdate(); // as the fight's start does
    field->setResult(2);
    // One update of the fight field is enough: it sees the finished fight and moves the board to
    // the settlement by itself, without a call to takeTurn.
    step();
    EXPECT_TRUE(inState(SettleState::instance()));
    // The field's result is no longer the 2 set above. The 2 s that follow bring one result and
    // one end, so later updates do not settle the fight again.
    EXPECT_EQ(field->getResult(), FightLayer::kResultSettling);
    EXPECT_FALSE(crush->isVisible());
    stepSeconds(2.0f);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(level->ends, 1);
}

TEST(SettleNames, LevelNamesByMode) {
    struct Row {
        int mode;
        const char* name;
    };
    // Modes 0 and 1 share the plain stage name, mode 2 puts its own number before the stage 5, and
    // mode 3 uses the last argument, the dungeon 4, instead of the stage.
    for (const Row& row : {Row{0, "stage_5"}, Row{1, "stage_5"}, Row{2, "stage_2_5"}, Row{3, "stage_3_4"}}) {
        EXPECT_EQ(SettleState::levelName(row.mode, 5, 4), row.name) << row.mode;
    }
}

TEST(SettleNames, ColourSharesAreTheCrushedCountsOverTheirSumAndEvenWhenNothingWasCrushed) {
    const int32_t counts[4] = {1, 3, 0, 4};
    // The sum is 1 + 3 + 0 + 4 = 8, which gives 1/8, 3/8, 0 and 4/8. These fractions are exact in
    // binary, so the arrays can be compared for equality.
    EXPECT_EQ(SettleState::colourShares(counts), (std::array<float, 4>{0.125f, 0.375f, 0.0f, 0.5f}));
    const int32_t none[4] = {};
    // A sum of 0 cannot be divided by, so each colour gets a quarter and the shares still add up
    // to 1.
    EXPECT_EQ(SettleState::colourShares(none), (std::array<float, 4>{0.25f, 0.25f, 0.25f, 0.25f}));
}

TEST_F(RoundStates, AWonDungeonFightSettlesOnceWithItsExperienceAndStopsTheFlow) {
    enterFight(3);
    field->setResult(2);
    field->setFightExp(30);
    ParamMgr* params = ParamMgr::getInstance();
    ASSERT_NE(params, nullptr);
    // A pending crush of the flow must not run after the settlement.
    const char* const matched[kRows] = {"01230123", "23012301", "01230123", "23012301",
                                        "01230123", "23012301", "00013012"};
    layOut(matched);
    ASSERT_TRUE(crush->checkCrush());
    crush->getStateMachine()->changeState(CrushAnimState::instance());
    // No frame runs between the two state changes, so the crush is still waiting to happen when
    // the settlement takes over.
    level->getRoundDriver().takeTurn(crush, SettleState::instance());
    EXPECT_FALSE(crush->isVisible());
    // The result comes between 1.4 and 1.6 s after the settlement begins, and until then nothing
    // is reported.
    stepSeconds(1.4f);
    EXPECT_TRUE(results.empty());
    EXPECT_NE(crush->getEleIcon(0, 0), nullptr) << "the pending crush was stopped";
    stepSeconds(0.2f);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].won);
    RewardList none;
    // The expected sum is worked out with the game's own formula for dungeon 1, the index
    // dungeonIndex gives here, so the check follows the formula and not a copied number.
    EXPECT_EQ(results[0].exp, 30 + dungeonReward(1, *field->getStandardTeam(), nullptr, 0, none))
        << "dungeon 1 adds its experience";
    EXPECT_EQ(results[0].extra, 0);
    // The stopped crush counted no icon, so the shares are the even ones.
    EXPECT_EQ(results[0].shares, (std::array<float, 4>{0.25f, 0.25f, 0.25f, 0.25f}));
    EXPECT_EQ(level->ends, 1);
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
        // Each call with 0 counts as a loss and adds 2, so three of them give the 6 and leave room
        // for a win to take its 4.
        params->changeReliveCredit(0);
        params->changeReliveCredit(0);
        params->changeReliveCredit(0);
        const int before = params->getReliveCredit();
        bossStage = row.boss;
        field->setResult(row.result);
        level->getRoundDriver().takeTurn(crush, SettleState::instance());
        // Compares changes and not totals: a win gives 2 - 6 = -4, a loss 8 - 6 = 2, a boss stage
        // 0. It is read with no frame stepped, as the credit moves when the settlement is entered.
        EXPECT_EQ(params->getReliveCredit() - before, row.credit - 6);
        scene->removeAllChildren();
        step();
        // Drops the changed credit, so the next row starts from a new manager and its three calls
        // lead to 6 again.
        ParamMgr::destroyInstance();
    }
}

TEST_F(RoundStates, AWinCountsForTheWinsAchievementAndTheMagpieTaskOffEndlessAndDungeonFights) {
    struct Row {
        int mode;
        int result;
        int counted;
    };
    for (const Row& row : {Row{0, 2, 1}, Row{2, 2, 1}, Row{1, 2, 0}, Row{3, 2, 0}, Row{0, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << " result " << row.result);
        enterFight(row.mode);
        // Task 5 must be the current one before the fight settles, or the win would not count for
        // it. Both counters go on growing over the rows, so each row compares with the values read
        // just before its settlement.
        MagPieMgr::getInstance()->setCurTask(5);
        const int wins = AchieveMgr::getInstance()->getProgress(3);
        const int magpie = MagPieMgr::getInstance()->getTaskProgress(5);
        field->setResult(row.result);
        level->getRoundDriver().takeTurn(crush, SettleState::instance());
        // A win counts in modes 0 and 2, not in mode 1, the endless one, or mode 3, the dungeon;
        // the last row shows that a loss in mode 0 does not count either.
        EXPECT_EQ(AchieveMgr::getInstance()->getProgress(3) - wins, row.counted);
        EXPECT_EQ(MagPieMgr::getInstance()->getTaskProgress(5) - magpie, row.counted);
        scene->removeAllChildren();
        step();
    }
}

TEST_F(RoundStates, AWonGoldDungeonShowsItsRewardOverTheMainMenuOrElseOverTheRunningScene) {
    for (const bool withMenu : {true, false}) {
        SCOPED_TRACE(withMenu ? "a main menu" : "no main menu");
        enterFight(3);
        // Index 0 is the gold dungeon. It replaces the fixture's 1 before the settlement asks for
        // it.
        dungeon = 0;
        // The menu lives for one pass of the loop, so the second pass really runs without one.
        std::unique_ptr<RecordingMenu> menu = withMenu ? std::make_unique<RecordingMenu>() : nullptr;
        field->setResult(2);
        level->getRoundDriver().takeTurn(crush, SettleState::instance());
        PopRewardLayer* popup = nullptr;
        // The menu is touched only when there is one; otherwise the scene's children are searched.
        // The first reward layer found is kept.
        for (tessel::Node* child : (withMenu ? menu->menuNode() : scene)->getChildren()) {
            popup = popup ? popup : dynamic_cast<PopRewardLayer*>(child);
        }
        ASSERT_NE(popup, nullptr) << "the dungeon's gold is shown, not lost";
        EXPECT_EQ(popup->getLocalZOrder(), 10);
        // In the pass without a menu the popup hangs on the scene as well, so this clears it
        // together with the level.
        scene->removeAllChildren();
        step();
    }
}

} // namespace
