// The board tutorial in a new player's first fight on the real bundle: stage 0 entered as the battle
// map enters it, its opening told by taps, every one of the 31 steps ended by a strip tap or the arrowed
// swap dragged on the board, the monsters' turn with the slime's own line, and the end that hands the
// board back while the slime still stands, and keeps the tutorial done after a reload.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "2d/Label.h"
#include "app/StarterGoods.h"
#include "board/BoardSnapshot.h"
#include "board/CheckCrushState.h"
#include "board/CreateAnimState.h"
#include "board/CrushAnimState.h"
#include "board/CrushLayer.h"
#include "board/EleIcon.h"
#include "board/FallAnimState.h"
#include "board/ItemRoundState.h"
#include "board/OwnerTurnState.h"
#include "board/SwapAnimState.h"
#include "board/WaitMoveState.h"
#include "board/WaitTouchState.h"
#include "data/ResMgr.h"
#include "data/SkillEquipMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "fight/FightLayer.h"
#include "fight/Monster.h"
#include "fight/RoleDialog.h"
#include "guide/GuideLayer.h"
#include "level/BuffRoundState.h"
#include "level/GameLayer.h"
#include "level/MonsterAttState.h"
#include "level/MonsterWaitState.h"
#include "level/SettleState.h"
#include "level/StoryFixture.h"
#include "level/StoryMgr.h"

using namespace tessel;

namespace {

class GuideFight : public StoryFightTest {
public:
    Node* createGuideOverlay() override { return GuideLayer::create(); }

protected:
    void SetUp() override {
        StoryFightTest::SetUp();
        // A fresh save as the first launch leaves it: the starting weapons and skills equipped.
        ASSERT_TRUE(StarterGoods::firstRunGrant(*UserData::getInstance()));
        ASSERT_EQ(UserData::getInstance()->current().guide, 0);
        WeaponMgr::destroyInstance();
        SkillEquipMgr::destroyInstance();
        position = 0;
    }
    void TearDown() override {
        WeaponMgr::destroyInstance();
        SkillEquipMgr::destroyInstance();
        StoryFightTest::TearDown();
    }
    /// A cell's centre in world points (the board sits inside the level screen).
    Vec2 cellPoint(int row, int col) const {
        CrushLayer* board = level->getBoard();
        return board->convertToWorldSpace(board->getCellPosition(row, col));
    }
    /// The board's state, or the level screen's round state while the board has handed it the turn.
    const void* turnState(const CrushLayer* board) const {
        const void* state = board->getStateMachine()->getCurrentState();
        return state == OwnerTurnState::instance() ? level->getRoundDriver().getCurrentState() : state;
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
    static Monster* slime() {
        FightLayer* field = FightLayer::getInstance();
        return field && !field->getMonsters().empty() ? field->getMonsters().at(0) : nullptr;
    }
    /// The text of the speech bubble on the slime, empty without one.
    static std::string monsterBubble() {
        Monster* monster = slime();
        if (!monster) {
            return std::string();
        }
        for (const tessel::Node* child : monster->getChildren()) {
            if (const auto* bubble = dynamic_cast<const RoleDialog*>(child)) {
                return bubble->getLabel() ? bubble->getLabel()->getString() : "<no label>";
            }
        }
        return std::string();
    }
    void tapStrip() {
        down({320.0f, 100.0f});
        up({320.0f, 100.0f});
        step();
    }
};

} // namespace

TEST_F(GuideFight, ANewPlayersFirstFightIsTaughtByTouchUntilItsEnd) {
    // The fixture plays the battle map's part: the stories of the stage, their ends, the result.
    level->startFight();
    ASSERT_TRUE(level->isGuideFight());
    CrushLayer* board = level->getBoard();
    ASSERT_NE(board, nullptr);
    int lastStep = -1;
    int swaps = 0;
    std::vector<int> steps; // each step index the first time it shows
    std::string slimeLine;
    bool finished = false;
    for (int frames = 0; frames < 240 * 60 && level->isFightRunning(); frames += 5) {
        if (storyRunning && level->getStoryListener()) {
            tapPanel(); // a story told under the overlay still takes its taps
        } else if (GuideLayer* guide = GuideLayer::getInstance()) {
            const int index = guide->getCurrentStep();
            lastStep = index;
            const guide::StepRecord& record = guide->getSteps()[size_t(index)];
            if (guide->isStepActive() && (steps.empty() || steps.back() != index)) {
                steps.push_back(index);
                if (index == 11) {
                    EXPECT_STREQ(stateName(turnState(board)), "MonsterAttState");
                    ASSERT_NE(slime(), nullptr);
                    slimeLine = monsterBubble();
                }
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
    std::vector<int> all(GuideLayer::kStepCount);
    for (int i = 0; i < GuideLayer::kStepCount; ++i) {
        all[size_t(i)] = i;
    }
    EXPECT_EQ(steps, all) << "every step, in order, each once";
    EXPECT_EQ(swaps, 16) << "one arrowed swap a swap step, none swapped back";
    EXPECT_EQ(slimeLine, ResMgr::getInstance()->text("guide_dialog_11")) << "the slime says its line";
    ASSERT_TRUE(finished) << "the fight ended at step " << lastStep;
    ASSERT_TRUE(level->isFightRunning()) << "the slime fell during the lessons";
    // The board handed back: every slate replaced, every icon movable; the slime still stands, weak
    // enough to fall to a few of the player's own swaps.
    EXPECT_FALSE(level->isGuideFight());
    EXPECT_EQ(level->getGuideOverlay(), nullptr);
    for (int row = 0; row < board::kRows; ++row) {
        for (int col = 0; col < board::kColumns; ++col) {
            const EleIcon* icon = board->getEleIcon(row, col);
            ASSERT_NE(icon, nullptr);
            EXPECT_NE(icon->getType(), 14) << "cell " << row << ", " << col;
            EXPECT_TRUE(icon->isMovable()) << "cell " << row << ", " << col;
        }
    }
    step(120); // the last hits land
    Monster* monster = slime();
    ASSERT_NE(monster, nullptr);
    EXPECT_FALSE(monster->isDead());
    EXPECT_GT(monster->getHp(), 0.0f);
    EXPECT_LT(monster->getHp(), monster->getMaxHp() / 4.0f);
    EXPECT_TRUE(monsterBubble().empty()) << "the slime's line ended with its step";
    level->endFight();
    EXPECT_EQ(GuideLayer::getInstance(), nullptr);
    reopenSave();
    EXPECT_EQ(UserData::getInstance()->current().guide, 1) << "the tutorial is done for good";
}
