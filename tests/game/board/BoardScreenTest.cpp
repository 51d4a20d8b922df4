// The board layer on screen: its build and geometry, what the player sees, and the move by touches
// through the view: selection, swaps by tap and by drag, the invalid swap swinging back, the checks
// after a swap, one finger at a time, and what the board posts and claims.
#include "board/CrushLayer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerTouchOneByOne.h"
#include "board/BoardGenerator.h"
#include "board/BoardScreenFixture.h"
#include "board/CheckCrushState.h"
#include "board/CrushAnimState.h"
#include "board/EleIcon.h"
#include "board/SwapAnimState.h"
#include "board/WaitMoveState.h"
#include "board/WaitTouchState.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/ParamRecords.h"
#include "fight/FightLayer.h"
#include "fight/Player.h"
#include "fight/Role.h"
#include "fight/RoleHap.h"
#include "ground/ScreenLayout.h"
#include "level/BoardGuide.h"
#include "level/GameLayer.h"
#include "platform/Touch.h"
#include "ui/Widget.h"

using namespace tessel;
using namespace board;

namespace {

// No match; (0, 2) with (0, 3) makes the bottom row's three 0s; (0, 6) with (0, 7) makes nothing.
const char* const kPlayable[kRows] = {"01230123", "23012301", "01230123", "23012301",
                                      "01230123", "23012301", "00103012"};
// Every colour sits between two of another in its column and its row: no swap makes a line.
const char* const kStuck[kRows] = {"01230123", "23012301", "01230123", "23x12301",
                                   "0123a123", "23012301", "01230123"};

// The palette's family colours, the any-colour piece's white last.
const uint32_t kFamilyColours[] = {rgb(235, 75, 35),  rgb(30, 60, 205),   rgb(50, 200, 80),
                                   rgb(245, 215, 40), rgb(255, 255, 255), rgb(195, 100, 235)};

// No level screen is made in these tests, so makeBoard hands the board to the fixture's lone
// owner.
class BoardLayer : public BoardScreenTest {};

TEST_F(BoardLayer, BuildsTheSeededBoardOnItsCellsWithTheOverlayShown) {
    ASSERT_NE(makeBoard(false), nullptr);
    EXPECT_EQ(CrushLayer::getInstance(), crush);
    // The grid is 8 x 76 = 608 wide and 7 x 76 = 532 high. Centred in 640 by 580 points it leaves
    // (640 - 608) / 2 = 16 and (580 - 532) / 2 = 24, and its middle lies at 16 + 304 = 320 and 24
    // + 266 = 290.
    EXPECT_EQ(crush->getBoardOrigin(), Vec2(16.0f, 24.0f));
    EXPECT_EQ(crush->getBoardNode()->getPosition(), Vec2(320.0f, 290.0f));
    EXPECT_TRUE(crush->getOverlay()->isVisible());
    EXPECT_EQ(crush->getOverlay()->getContentSize().width, 630.0f);
    EXPECT_EQ(crush->getOverlay()->getContentSize().height, 580.0f);
    EXPECT_EQ(crush->getOverlay()->getOpacity(), 122);
    EXPECT_TRUE(inState(WaitTouchState::instance()));

    // The board's own clock seeding restarts from the fixed seed: the first board is the generator's.
    int32_t expected[kCells];
    const int32_t locked[kCells] = {};
    std::fill(expected, expected + kCells, kToGenerate);
    // Building the board has used up draws, so the seed is set again to make generateBoard start
    // from the same point of the sequence.
    fixRandomSeed(kSeed);
    generateBoard(expected, locked, 100, 0, 0, false);
    EXPECT_EQ(boardTypes(), std::vector<int32_t>(expected, expected + kCells));
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            const EleIcon* icon = crush->getEleIcon(row, col);
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(icon->getPosition(), centre(row, col));
            EXPECT_EQ(icon->getCell(), (BoardCell{row, col}));
            EXPECT_EQ(icon->getLevel(), 0);
        }
    }
    // One step past each edge. The column check matters as much as the row check: (0, 8) taken as
    // a plain index would be 8, which is the icon at (1, 0).
    for (const auto& [row, col] : {std::pair{-1, 0}, {7, 0}, {0, -1}, {0, 8}}) {
        EXPECT_EQ(crush->getEleIcon(row, col), nullptr);
    }
}

TEST_F(BoardLayer, ATallScreensBoardAreaCentresTheBoardHigher) {
    // A visible top of 1280 points gives the board area 700 of them.
    ScreenLayout::setCurrent(ScreenLayout::forVisibleTop(1280.0f));
    ASSERT_NE(makeBoard(false), nullptr);
    // The same sum as on the small screen, with 700 points of height: (700 - 532) / 2 = 84. The
    // middle is then 84 + 266 = 350, and the first icon's centre 84 + 38 = 122.
    EXPECT_EQ(crush->getBoardOrigin(), Vec2(16.0f, 84.0f));
    EXPECT_EQ(crush->getBoardNode()->getPosition(), Vec2(320.0f, 350.0f));
    EXPECT_EQ(crush->getOverlay()->getContentSize().height, 700.0f);
    // Half a point below the new bottom edge at 84, a spot that lies on the board in the 960-point
    // layout.
    EXPECT_EQ(crush->getCellAtPosition({16.0f, 83.5f}), (BoardCell{-1, -1}));
    EXPECT_EQ(crush->getEleIcon(0, 0)->getPosition(), Vec2(54.0f, 122.0f));
}

TEST_F(BoardLayer, CellsAreHalfOpenAtTheBoardsEdges) {
    ASSERT_NE(makeBoard(), nullptr);
    struct Row {
        Vec2 point;
        BoardCell cell;
    };
    // The left and bottom edges belong to the board and the right and top ones do not: it ends
    // before x = 16 + 608 = 624 and y = 24 + 532 = 556. Between cells the shared edge goes to the
    // higher one: (92, 100) is the lower left corner of (1, 1), and a hundredth less on both axes
    // is still (0, 0).
    const Row rows[] = {
        {{16.0f, 24.0f}, {0, 0}},     {{15.99f, 24.0f}, {-1, -1}}, {{16.0f, 23.99f}, {-1, -1}},
        {{624.0f, 100.0f}, {-1, -1}}, {{623.99f, 100.0f}, {1, 7}}, {{100.0f, 556.0f}, {-1, -1}},
        {{100.0f, 555.99f}, {6, 1}},  {{92.0f, 100.0f}, {1, 1}},   {{91.99f, 99.99f}, {0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.point.x << ", " << row.point.y);
        EXPECT_EQ(crush->getCellAtPosition(row.point), row.cell);
    }
    // By touch (the view's unprojection is exact to about a point): just inside the right edge selects
    // the last column, just outside selects nothing.
    tap(3, 0);
    EXPECT_EQ(crush->getFirstCell(), (BoardCell{3, 0}));
    // Two points inside the edge at 624. (1, 7) is not a neighbour of the selected (3, 0), so the
    // touch moves the selection instead of starting a swap.
    down({622.0f, 100.0f});
    up({622.0f, 100.0f});
    EXPECT_EQ(crush->getFirstCell(), (BoardCell{1, 7}));
    // Two points outside the edge. The touch has no cell, and it also clears the selection left by
    // the previous one.
    down({626.0f, 100.0f});
    up({626.0f, 100.0f});
    EXPECT_EQ(crush->getFirstCell().row, -1) << crush->getFirstCell().col;
}

TEST_F(BoardLayer, EachCellShowsItsFamilyOnAlternatingBackgrounds) {
    ASSERT_NE(makeBoard(), nullptr);
    step();
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            // The type is used directly as an index into the palette, which works because a newly
            // generated board holds plain colours only.
            const int type = crush->getEleIcon(row, col)->getType();
            SCOPED_TRACE(testing::Message() << "cell (" << row << ", " << col << ") type " << type);
            EXPECT_TRUE(colourNear(pixelAt(centre(row, col)), kFamilyColours[type], 8))
                << std::hex << pixelAt(centre(row, col));
        }
    }
    // Hiding the icons uncovers the cell backgrounds, so the next frame's pixels show them alone.
    for (int index = 0; index < kCells; ++index) {
        crush->getEleIcon(index / kColumns, index % kColumns)->setVisible(false);
    }
    step();
    const uint32_t light = pixelAt(centre(0, 0));
    const uint32_t dark = pixelAt(centre(0, 1));
    // The two shades must differ first, or the loop below would also pass on a board painted in a
    // single shade.
    EXPECT_FALSE(colourNear(light, dark, 10)) << std::hex << light << " " << dark;
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            SCOPED_TRACE(testing::Message() << "cell (" << row << ", " << col << ")");
            EXPECT_EQ(pixelAt(centre(row, col)), (row + col) % 2 == 0 ? light : dark);
        }
    }
}

TEST_F(BoardLayer, TouchesUnderTheOverlayOrOnAHiddenBoardAreClaimedAndPostNothing) {
    int behind = 0;
    // This listener is there to catch what the board lets through. Its count has to stay at 0 to
    // the end, which shows that the board claims touches even when it ignores them.
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&behind](Touch*, Event*) {
        ++behind;
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    // Counts the board's own announcements of a touch, which separates a touch that was claimed
    // and ignored from one that was acted on.
    int posted = 0;
    EventListenerCustom* counter = Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        kBoardTouchBegin, [&posted](EventCustom*) { ++posted; });

    ASSERT_NE(makeBoard(false), nullptr);
    tap(2, 2);
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(crush->getFirstCell().row, -1);
    // The overlay and the hidden layer are tried one after the other, so each is shown to block
    // the touch by itself.
    crush->getOverlay()->setVisible(false);
    crush->setVisible(false);
    tap(2, 2);
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(crush->getFirstCell().row, -1);
    crush->setVisible(true);
    tap(2, 2);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(crush->getFirstCell(), (BoardCell{2, 2}));
    // Off the board, the board still claims the touch.
    down({5.0f, 900.0f});
    up({5.0f, 900.0f});
    // A visible board announces a touch outside its cells too, so the count goes from 1 to 2
    // although no cell was hit.
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(behind, 0);
    // Both listeners capture locals of this test by reference, and the dispatcher lives on with
    // the director, so they must be removed before the test returns.
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    Director::getInstance()->getEventDispatcher()->removeEventListener(counter);
}

TEST_F(BoardLayer, ATapSelectsATapOnANeighbourSwapsAndATapFartherMovesTheSelection) {
    ASSERT_NE(makeBoard(), nullptr);
    layOut(kPlayable);
    tap(0, 2);
    EXPECT_EQ(crush->getFirstCell(), (BoardCell{0, 2}));
    EXPECT_TRUE(inState(WaitTouchState::instance()));
    // (3, 5) is more than one step from (0, 2), so it becomes the new first cell and no swap
    // begins.
    tap(3, 5);
    EXPECT_EQ(crush->getFirstCell(), (BoardCell{3, 5}));
    tap(3, 5);
    EXPECT_EQ(crush->getFirstCell(), (BoardCell{3, 5})) << "a second tap keeps the selection";
    // Moves the selection back to (0, 2), so that the next tap is on a direct neighbour and takes
    // the swap path.
    tap(0, 2);
    tap(0, 3);
    EXPECT_TRUE(inState(SwapAnimState::instance()));
    EXPECT_EQ(crush->getSecondCell(), (BoardCell{0, 3}));
}

TEST_F(BoardLayer, DraggingSwapsOnlyIntoAnOrthogonalNeighbourAndOffTheBoardDropsTheSelection) {
    ASSERT_NE(makeBoard(), nullptr);
    layOut(kPlayable);
    down(centre(2, 2));
    EXPECT_TRUE(inState(WaitMoveState::instance()));
    // Three moves that must not swap: (3, 3) and (1, 1) lie diagonally from (2, 2), and an offset
    // of 30 points stays inside the cell, whose half width is 38.
    move(centre(3, 3));
    move(centre(1, 1));
    move(centre(2, 2) + Vec2(30.0f, 30.0f));
    EXPECT_TRUE(inState(WaitMoveState::instance())) << "diagonals and the same cell never swap";
    EXPECT_EQ(crush->getSecondCell().row, -1);
    up(centre(1, 1));
    EXPECT_TRUE(inState(WaitTouchState::instance()));
    EXPECT_EQ(crush->getFirstCell(), (BoardCell{2, 2})) << "lifting keeps the selection";

    down(centre(4, 4));
    // The board ends at y = 556, so 700 is off it. The drag ends at this move, before the finger
    // is lifted.
    move({centre(4, 4).x, 700.0f});
    EXPECT_TRUE(inState(WaitTouchState::instance()));
    EXPECT_EQ(crush->getFirstCell().row, -1);
    // The finger is still down for the view, so it is lifted before the same id is used for the
    // next drag.
    up({centre(4, 4).x, 700.0f});

    down(centre(0, 2));
    move(centre(0, 3));
    // The swap starts as soon as the finger enters the neighbour, without waiting for it to lift.
    EXPECT_TRUE(inState(SwapAnimState::instance()));
    EXPECT_EQ(crush->getSecondCell(), (BoardCell{0, 3}));
    up(centre(0, 3));
}

TEST_F(BoardLayer, AnInvalidSwapSwingsBackAndLeavesTheGridAsItWas) {
    ASSERT_NE(makeBoard(), nullptr);
    layOut(kPlayable);
    const std::vector<int32_t> before = boardTypes();
    // The pointers follow the two icons themselves, so their positions can be read whatever cell
    // the grid gives them.
    EleIcon* a = crush->getEleIcon(0, 6);
    EleIcon* b = crush->getEleIcon(0, 7);
    tap(0, 6);
    tap(0, 7);
    ASSERT_TRUE(inState(SwapAnimState::instance()));
    step(); // the actions' first frame
    // Each way takes 0.2 s, or 12 frames, after a first frame that only starts the actions. Six
    // frames in, the icon is halfway between x = 510 and x = 586, near 548.
    step(6);
    EXPECT_NEAR(a->getPositionX(), (centre(0, 6).x + centre(0, 7).x) / 2.0f, 4.0f);
    step(6);
    EXPECT_NEAR(a->getPositionX(), centre(0, 7).x, 1.5f) << "at 0.2 s the icons have traded places";
    EXPECT_NEAR(b->getPositionX(), centre(0, 6).x, 1.5f);
    step(12);
    EXPECT_NEAR(a->getPositionX(), centre(0, 6).x, 1.5f) << "at 0.4 s they are back";
    EXPECT_NEAR(b->getPositionX(), centre(0, 7).x, 1.5f);
    // Two more frames let the way back finish, after which the positions are exact and the board
    // accepts touches again.
    step(2);
    EXPECT_EQ(a->getPosition(), centre(0, 6));
    EXPECT_EQ(b->getPosition(), centre(0, 7));
    EXPECT_TRUE(inState(WaitTouchState::instance()));
    EXPECT_EQ(boardTypes(), before);
    // The same icon is still registered in its cell: a swap that matches nothing moves the
    // pictures and not the grid.
    EXPECT_EQ(crush->getEleIcon(0, 6), a);
    EXPECT_EQ(crush->getFirstCell(), (BoardCell{-1, -1}));
    EXPECT_EQ(crush->getSecondCell(), (BoardCell{-1, -1}));
}

// A level screen and a fight field of the mode, with a dungeon task when asked.
TEST_F(BoardLayer, TheCheckCountsLevelsAndACollectibleOnTheBottomRowWithoutARecord) {
    ASSERT_NE(makeBoard(), nullptr);
    layOut(kPlayable);
    // Type 13 is collected on the bottom row only. Here it stands on the top row, so checkCrush
    // finds nothing to do.
    crush->getEleIcon(6, 0)->changeType(13, 0);
    EXPECT_FALSE(crush->checkCrush()) << "no match, and the key is not on the bottom row";
    EXPECT_EQ(crush->getMatchCount(), 0);

    // The bottom row's 0 0 1 0 after the 1 and its right neighbour trade places, one 0 at level 2.
    crush->getEleIcon(0, 1)->doAddLv(false, 2, 0.0f);
    // The cells are set by hand and the icons traded directly, which tests the check without
    // touches or animation.
    crush->setFirstCell({0, 2});
    crush->setSecondCell({0, 3});
    ASSERT_TRUE(crush->canSwap());
    crush->swapIcons();
    EXPECT_TRUE(crush->checkCrush());
    ASSERT_EQ(crush->getMatchCount(), 1);
    const MatchRecord& match = crush->getMatches()[0];
    // The run is (0, 0), (0, 1) and (0, 2): two icons at level 0 and the one raised to level 2, so
    // the counts are 2 and 1. The pivot is column 2, where the swapped 0 arrived.
    EXPECT_EQ(match.levelCounts[0], 2);
    EXPECT_EQ(match.levelCounts[2], 1);
    EXPECT_EQ(match.pivotCol, 2);
    // The value for a matched cell is the index of its record, here 0 for the first match.
    EXPECT_EQ(crush->getMatchOfCell()[cellIndex(0, 1)], 0);

    // With both cells cleared, the next check runs as it does when no swap came before it.
    crush->setFirstCell({-1, -1});
    crush->setSecondCell({-1, -1});
    crush->getEleIcon(0, 7)->changeType(13, 0);
    EXPECT_TRUE(crush->checkCrush());
    // A collectible on the bottom row is marked -2 and gets no match record. The count of 1 below
    // is still the run of 0s, so a caller cannot rely on the count alone to know that something
    // will be crushed.
    EXPECT_EQ(crush->getMatchOfCell()[cellIndex(0, 7)], -2);
    EXPECT_EQ(crush->getMatchCount(), 1);
}

// Fixture for tests with a level screen. enterFight has to come before makeBoard, because the
// board takes its owner, and any preset cells of the dungeon task, when it is built.
class BoardInAFight : public BoardScreenTest {
protected:
    // The mode is set before the level joins the scene. Plain widgets are registered as the four
    // item buttons, so a test can read from them whether the board lets items be used.
    void enterFight(int mode) {
        level = GameLayer::create();
        level->setFightMode(mode);
        scene->addChild(level);
        field = level->getFightLayer();
        for (int slot = 0; slot < 4; ++slot) {
            items[slot] = ui::Widget::create();
            level->addChild(items[slot]);
            level->setItemButton(slot, items[slot]);
        }
    }
    GameLayer* level = nullptr;
    FightLayer* field = nullptr;
    ui::Widget* items[4] = {};
    // The 20 is the number of moves, so one matching swap leaves 19. The field is given the
    // address of this member, which lives until after TearDown has removed the level; tests change
    // it and then set it again before they build a board.
    InstanceTask task{7, 0, 20, 0, {}, {}, {{0, 10}}, "Break the ice"};
};

TEST_F(BoardInAFight, AMatchingSwapUsesAMoveWakesTheIconsAndStartsTheCrush) {
    enterFight(3);
    field->setDungeonTask(&task);
    ASSERT_NE(makeBoard(), nullptr);
    layOut(kPlayable);
    // Entering the waiting state again runs its entry steps with the level and the new layout in
    // place, and the item buttons are enabled afterwards.
    crush->getStateMachine()->changeState(WaitTouchState::instance());
    EXPECT_TRUE(items[0]->isEnabled());
    EleIcon* a = crush->getEleIcon(0, 2);
    EleIcon* b = crush->getEleIcon(0, 3);
    down(centre(0, 2));
    move(centre(0, 3));
    ASSERT_TRUE(inState(SwapAnimState::instance()));
    EXPECT_FALSE(items[3]->isEnabled()) << "the item buttons rest while the icons move";
    EXPECT_EQ(crush->getEleIcon(0, 3), a) << "a valid swap trades the grid at once";
    EXPECT_EQ(crush->getEleIcon(0, 2), b);
    EXPECT_EQ(a->getCell(), (BoardCell{0, 3}));
    // The trade takes 12 frames after the one that starts it: after 11 frames it still runs, and
    // after 13 the crush has begun.
    step(11);
    EXPECT_TRUE(inState(SwapAnimState::instance()));
    step(2);
    EXPECT_TRUE(inState(CrushAnimState::instance()));
    EXPECT_EQ(field->getMovesLeft(), 19);
    EXPECT_EQ(crush->getMatchCount(), 1);
    EXPECT_EQ(crush->getMatches()[0].length, 3);
    EXPECT_EQ(crush->getMatches()[0].pivotCol, 2) << "the swapped cell is the pivot";
    EXPECT_EQ(crush->getFirstCell(), (BoardCell{-1, -1}));
    // (5, 5) has no part in the match, so this shows that a matching swap wakes icons elsewhere on
    // the board as well.
    EXPECT_TRUE(crush->getEleIcon(5, 5)->isCounting());
    // The view is shared by all the tests, so the finger is lifted here and no touch is carried
    // into the next one.
    up(centre(0, 3));
}

TEST_F(BoardInAFight, TheEndlessTurnTimerStopsOnAMatchOnly) {
    enterFight(1);
    level->startTurnTimer();
    ASSERT_NE(makeBoard(), nullptr);
    layOut(kPlayable);
    tap(0, 6);
    tap(0, 7);
    // The swing out and back takes 24 frames, and two more cover the start and the return to
    // waiting. The timer must still run then, since no move was used.
    step(26);
    EXPECT_TRUE(inState(WaitTouchState::instance()));
    EXPECT_TRUE(level->isTurnTimerRunning());
    EXPECT_FALSE(crush->getEleIcon(0, 0)->isCounting());
    tap(0, 2);
    tap(0, 3);
    // A matching swap has no way back, so 13 frames are enough to reach the crush, where the timer
    // stops.
    step(13);
    EXPECT_TRUE(inState(CrushAnimState::instance()));
    EXPECT_FALSE(level->isTurnTimerRunning());
}

// Writes down the triggers of the tutorial steps. No test hands it to the board or the level: it
// receives the calls from the moment it is constructed, so it only has to exist while the board
// runs.
class RecordingGuide : public BoardGuide {
public:
    void tryStartStep(int trigger) override { started.push_back(trigger); }
    void tryEndStep(int trigger) override { ended.push_back(trigger); }
    std::vector<int> started, ended;
};

TEST_F(BoardInAFight, ABoardWithoutMovesSaysSoOnceAndIsRefreshedKeepingSpecialsAndStates) {
    enterFight(0);
    Player* party = Player::create();
    Role* first = RoleHap::create(0);
    // The first slot must hold a character, because the tip about a board without moves is spoken
    // by one.
    party->setTeamRole(0, 0, first);
    scene->addChild(party);
    ASSERT_NE(makeBoard(), nullptr);
    layOut(kPlayable);
    crush->getStateMachine()->changeState(WaitTouchState::instance());
    // The layout has a possible move, so entering the waiting state says nothing. This is the
    // baseline for the stuck board below.
    EXPECT_FALSE(first->hasDialog());

    layOut(kStuck);
    ASSERT_FALSE(crush->hasPossibleMove());
    // Laying out icons does not start the search for moves. It runs when the waiting state is
    // entered, so the state is entered again by hand.
    crush->getStateMachine()->changeState(WaitTouchState::instance());
    EXPECT_TRUE(first->hasDialog());
    EXPECT_EQ(first->getDialogText(), "guide_tip_6");
    EXPECT_TRUE(crush->hasPossibleMove()) << "the free colour icons took new colours";
    // The stone at (3, 2) comes from the 'x' in the layout. It keeps both its type and its special
    // data while colours around it are drawn anew.
    EXPECT_EQ(crush->getEleIcon(3, 2)->getType(), 8);
    EXPECT_NE(crush->getEleIcon(3, 2)->getSpecial(), nullptr);
    // The 'a' in the layout is a colour 0 with state 1 on it. An icon with a state is not free, so
    // it keeps its colour and its state.
    EXPECT_EQ(crush->getEleIcon(2, 4)->getType(), 0);
    ASSERT_NE(crush->getEleIcon(2, 4)->getState(), nullptr);
    EXPECT_EQ(crush->getEleIcon(2, 4)->getState()->id, 1);
    // 246 frames, long enough for the bubble to close, so that a second one could be told from the
    // first.
    stepSeconds(4.1f);
    EXPECT_FALSE(first->hasDialog());

    // Stuck again at once: no second bubble in the same run of moveless turns.
    layOut(kStuck);
    crush->getStateMachine()->changeState(WaitTouchState::instance());
    EXPECT_FALSE(first->hasDialog());
}

TEST_F(BoardInAFight, TheTutorialFightTriggersItsStepsAndKeepsItsLaidOutBoard) {
    enterFight(0);
    // The level is marked as the tutorial before the board is built and before the waiting state
    // looks for moves, because the answer decides whether a stuck board is redrawn.
    level->setGuideFight(true);
    RecordingGuide guide;
    ASSERT_NE(makeBoard(), nullptr);
    layOut(kStuck);
    crush->getStateMachine()->changeState(WaitTouchState::instance());
    EXPECT_EQ(guide.started, std::vector<int>{1});
    // Cleared so that the last check sees only the triggers started during the swap.
    guide.started.clear();
    EXPECT_FALSE(crush->hasPossibleMove()) << "the tutorial's board is not reshuffled";
    layOut(kPlayable);
    tap(0, 2);
    tap(0, 3);
    step(13);
    EXPECT_TRUE(inState(CrushAnimState::instance()));
    // The matching swap ends step 1 exactly once, by the time the crush has begun.
    EXPECT_EQ(guide.ended, std::vector<int>{1});
    // It is left open how often a step is tried again. An empty list passes too, but a trigger
    // other than 1 does not.
    EXPECT_TRUE(std::all_of(guide.started.begin(), guide.started.end(), [](int t) { return t == 1; }));
}

TEST_F(BoardInAFight, DungeonTasksPresetTheirCells) {
    struct Row {
        const char* name;
        int content;
        int type;  // of the preset cells, -1: a colour
        int state; // laid on them, -1 none
    };
    // Content 8 and 5 replace the icon by a special type, 6 and 7 keep a colour and lay state 1 or
    // 2 on it, and 3 presets nothing, which guards against cells being changed by default.
    const Row rows[] = {{"thorns", 8, 10, -1},
                        {"slates", 5, 15, -1},
                        {"ice", 6, -1, 1},
                        {"double ice", 7, -1, 2},
                        {"nothing", 3, -1, -1}};
    enterFight(3);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        task.content = row.content;
        // Rows and columns come in two parallel lists that are read in pairs: {0, 6, 3} with {0,
        // 7, 4} gives (0, 0), (6, 7) and (3, 4), two opposite corners and a cell in the middle.
        task.firstValues = {0, 6, 3};
        task.secondValues = {0, 7, 4};
        field->setDungeonTask(&task);
        ASSERT_NE(makeBoard(), nullptr);
        for (const BoardCell cell : {BoardCell{0, 0}, BoardCell{6, 7}, BoardCell{3, 4}}) {
            const EleIcon* icon = crush->getEleIcon(cell.row, cell.col);
            if (row.type >= 0) {
                EXPECT_EQ(icon->getType(), row.type);
            } else {
                // The generator picks the colour, so the test can only ask for some colour and not
                // for a given one.
                EXPECT_TRUE(isColour(icon->getType()));
            }
            if (row.state >= 0) {
                ASSERT_NE(icon->getState(), nullptr);
                EXPECT_EQ(icon->getState()->id, row.state);
            } else {
                EXPECT_EQ(icon->getState(), nullptr);
            }
        }
        // Presets are applied while a board is built, so each row of the table needs a new one.
        // The old board is removed first and a frame is run without it.
        crush->removeFromParent();
        crush = nullptr;
        step();
    }
}

TEST_F(BoardInAFight, AKeyAimPlacesAKeyInTheTopRowAndBadPresetsAreLoggedAndSkipped) {
    enterFight(3);
    task.content = 8;
    // The pairs are (0, 1), (9, 0) and (-1, 3), and the row 2 has no column to go with it. Only
    // the first lies on the board, so exactly one cell gets type 10.
    task.firstValues = {0, 9, -1, 2};
    task.secondValues = {1, 0, 3};
    // The added aim {4, 2} is what brings the key, an icon of type 13.
    task.aims = {{0, 10}, {4, 2}};
    field->setDungeonTask(&task);
    ASSERT_NE(makeBoard(), nullptr);
    EXPECT_TRUE(log.sawLineContaining("has 4 rows but 3 columns"));
    EXPECT_EQ(crush->getEleIcon(0, 1)->getType(), 10);
    const std::vector<int32_t> types = boardTypes();
    EXPECT_EQ(std::count(types.begin(), types.end(), 10), 1) << "off-board cells place nothing";
    int keys = 0;
    // The test does not fix the key's column, so it searches the whole top row.
    for (int col = 0; col < kColumns; ++col) {
        const EleIcon* icon = crush->getEleIcon(kRows - 1, col);
        if (icon->getType() == 13) {
            ++keys;
            EXPECT_EQ(icon->getRoundsLeft(), 50);
        }
    }
    EXPECT_EQ(keys, 1);
    // Together with the count above this shows that the only key on the board is the one in the
    // top row.
    EXPECT_EQ(std::count(types.begin(), types.end(), 13), 1);
}

TEST_F(BoardInAFight, PresetsWithoutTheirTableRowKeepTheirColours) {
    // Starts the tables again and loads the states alone, so type 10 has no row to be found. The
    // board must still be built, with a log line in place of each preset.
    ParamMgr::destroyInstance();
    ASSERT_TRUE(ParamMgr::getInstance()->loadStateRes());
    enterFight(3);
    task.content = 8;
    task.firstValues = {0, 1};
    task.secondValues = {0, 1};
    field->setDungeonTask(&task);
    ASSERT_NE(makeBoard(), nullptr);
    EXPECT_TRUE(log.sawLineContaining("special element"));
    EXPECT_TRUE(isColour(crush->getEleIcon(0, 0)->getType()));
    // The second preset is checked as well, so one that fails does not stop the board or leave a
    // half-made icon behind.
    EXPECT_TRUE(isColour(crush->getEleIcon(1, 1)->getType()));
    EXPECT_EQ(crush->getEleIcon(1, 1)->getSpecial(), nullptr);
}

TEST_F(BoardInAFight, OneFingerAtATimeAndTheBoardRemovesOnlyItsOwnListeners) {
    int foreign = 0;
    // Listens to the same event name as the board, so removing listeners by name would take this
    // one away too.
    EventListenerCustom* other = Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        kBoardTouchBegin, [&foreign](EventCustom*) { ++foreign; });
    ASSERT_NE(makeBoard(), nullptr);
    layOut(kPlayable);
    down(centre(0, 2), 1);
    ASSERT_TRUE(inState(WaitMoveState::instance()));
    // Finger 2 goes down elsewhere and then moves to (0, 3). That cell is a matching neighbour of
    // the selected (0, 2), so the swap would start if the board followed this finger.
    down(centre(5, 5), 2);
    move(centre(0, 3), 2);
    up(centre(0, 3), 2);
    EXPECT_TRUE(inState(WaitMoveState::instance())) << "a second finger changes nothing";
    EXPECT_EQ(crush->getFirstCell(), (BoardCell{0, 2}));
    // The count is 1 because the second finger's touch is not announced either.
    EXPECT_EQ(foreign, 1);
    up(centre(0, 2), 1);
    EXPECT_TRUE(inState(WaitTouchState::instance()));

    crush->removeFromParent();
    crush = nullptr;
    step();
    EXPECT_EQ(CrushLayer::getInstance(), nullptr);
    // The event is sent by hand after the board is gone. The count rises to 2, so the other
    // listener outlived the removal of the board.
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kBoardTouchBegin, nullptr);
    EXPECT_EQ(foreign, 2);
    // This listener refers to a local of the test, so it is removed before that local goes out of
    // scope.
    Director::getInstance()->getEventDispatcher()->removeEventListener(other);
}

} // namespace
