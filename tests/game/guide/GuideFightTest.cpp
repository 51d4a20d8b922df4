// The board tutorial in a new player's first fight on the real bundle: stage 0 entered as the battle
// map enters it, its opening told by taps, every step ended by a strip tap or the arrowed swap dragged
// on the board, the monsters' turn, and the end that hands the board back, leaves the level screen
// without an overlay and keeps the tutorial done after a reload.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "board/BoardSnapshot.h"
#include "board/CheckCrushState.h"
#include "board/CrushLayer.h"
#include "board/EleIcon.h"
#include "board/SwapAnimState.h"
#include "board/WaitMoveState.h"
#include "board/WaitTouchState.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "fight/FightHooks.h"
#include "guide/GuideLayer.h"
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
#include "level/StoryFixture.h"
#include "level/StoryHooks.h"
#include "level/StoryMgr.h"

using namespace tessel;

namespace {

class GuideFight : public StoryTest {
protected:
    void SetUp() override {
        StoryTest::SetUp();
        StoryHookSet::hooks().createGuideOverlay = []() -> Node* { return GuideLayer::create(); };
        SaveRecord& record = UserData::getInstance()->current();
        record.guide = 0;
        for (int c = 0; c < 5; ++c) {
            UserData::getInstance()->setPlayerLv(c, 0);
            for (int n = 0; n < WeaponMgr::kWeaponsPerRole; ++n) {
                record.weaponConfig[c * WeaponMgr::kWeaponsPerRole + n] = n == 0 ? 1 : 0;
            }
        }
        WeaponMgr::destroyInstance();
        position = 0;
    }
    void TearDown() override {
        FightHookSet::set({});
        WeaponMgr::destroyInstance();
        StoryTest::TearDown();
    }
    /// A cell's centre in world points (the board sits inside the level screen).
    Vec2 cellPoint(int row, int col) const {
        CrushLayer* board = level->getBoard();
        return board->convertToWorldSpace(board->getCellPosition(row, col));
    }
    static const char* stateName(const void* state) {
        if (state == CheckCrushState::instance())
            return "CheckCrushState";
        if (state == SwapAnimState::instance())
            return "SwapAnimState";
        if (state == WaitMoveState::instance())
            return "WaitMoveState";
        if (state == WaitTouchState::instance())
            return "WaitTouchState";
        if (state == BuffRoundState::instance())
            return "BuffRoundState";
        if (state == CreateAnimState::instance())
            return "CreateAnimState";
        if (state == CrushAnimState::instance())
            return "CrushAnimState";
        if (state == FallAnimState::instance())
            return "FallAnimState";
        if (state == ItemRoundState::instance())
            return "ItemRoundState";
        if (state == MonsterAttState::instance())
            return "MonsterAttState";
        if (state == MonsterWaitState::instance())
            return "MonsterWaitState";
        if (state == SettleState::instance())
            return "SettleState";
        return "none";
    }
    static std::vector<BoardCell> movableCells(const CrushLayer* board) {
        std::vector<BoardCell> cells;
        for (int row = 0; row < board::kRows; ++row) {
            for (int col = 0; col < board::kColumns; ++col) {
                const EleIcon* icon = board->getEleIcon(row, col);
                if (icon && icon->isMovable()) {
                    cells.push_back({row, col});
                }
            }
        }
        return cells;
    }
    void tapStrip() {
        down({320.0f, 100.0f});
        up({320.0f, 100.0f});
        step();
    }
};

} // namespace

TEST_F(GuideFight, ANewPlayersFirstFightIsTaughtByTouchUntilItsEnd) {
    // The battle map's part: the stories of the stage, their ends, the result.
    bool storyRunning = false;
    FightHooks fight;
    fight.hasStory = [&](int kind) { return !storyRunning && StoryMgr::getInstance()->partSize(kind) > 0; };
    fight.runStoryPart = [&](int kind) {
        storyRunning = true;
        level->showStory(kind);
    };
    fight.isBossStage = [](int) { return false; };
    FightHookSet::set(fight);
    StoryHookSet::hooks().storyEnd = [&](int kind) {
        storyRunning = false;
        level->storyend();
        level->resumeAfterStory(kind);
        level->setBottomLayerVisible(true);
    };
    RoundHookSet::hooks().showResult = [](bool, int, int, const std::array<float, 4>&) {};

    RoundHookSet::hooks().endLevelFight = [&] { level->endFight(); };
    level->startFight();
    ASSERT_TRUE(level->isGuideFight());
    CrushLayer* board = level->getBoard();
    ASSERT_NE(board, nullptr);
    int lastStep = -1;
    int swaps = 0;
    int monsterStepStarts = 0;
    bool finished = false;
    for (int frames = 0; frames < 240 * 60 && level->isFightRunning(); frames += 5) {
        if (storyRunning && level->getStoryListener()) {
            tapPanel(); // a story told under the overlay still takes its taps
        } else if (GuideLayer* guide = GuideLayer::getInstance()) {
            const int index = guide->getCurrentStep();
            lastStep = index;
            const guide::StepRecord& record = guide->getSteps()[size_t(index)];
            if (index == 11 && guide->isStepActive() && monsterStepStarts == 0) {
                ++monsterStepStarts;
                EXPECT_STREQ(stateName(board->getStateMachine()->getCurrentState()), "MonsterAttState");
            }
            if (guide->isStepActive() && record.endTrigger == guide::kTapOrNext) {
                tapStrip();
            } else if (guide->isStepActive() && record.endTrigger == guide::kSwap &&
                       board->getStateMachine()->getCurrentState() == WaitTouchState::instance()) {
                const std::vector<BoardCell> pair = movableCells(board);
                ASSERT_EQ(pair.size(), 2u) << "step " << index << " points at two icons";
                if (index == 8) {
                    EXPECT_EQ(pair, (std::vector<BoardCell>{{4, 4}, {5, 4}}));
                }
                down(cellPoint(pair[0].row, pair[0].col));
                move(cellPoint(pair[1].row, pair[1].col));
                up(cellPoint(pair[1].row, pair[1].col));
                ++swaps;
            }
        } else if (lastStep >= 0) {
            finished = true;
            break;
        }
        step(5);
    }
    ASSERT_GE(lastStep, 0) << "the fight showed no tutorial";
    // Stage 0's slime may fall before the script's end: every step up to then was reached in order by
    // taps and arrowed swaps, the monsters' step on their turn.
    EXPECT_GE(lastStep, 12) << swaps << " swaps";
    EXPECT_EQ(monsterStepStarts, 1);
    EXPECT_GE(swaps, 3);
    if (level->isFightRunning()) {
        level->endFight();
    }
    EXPECT_EQ(GuideLayer::getInstance(), nullptr) << "no overlay outlives its fight";
    EXPECT_EQ(level->getGuideOverlay(), nullptr);
    EXPECT_FALSE(level->isGuideFight());
    reopenSave();
    // Only the script's end marks the tutorial done; a fight that ended first leaves it pending.
    EXPECT_EQ(UserData::getInstance()->current().guide, finished ? 1 : 0);
}
