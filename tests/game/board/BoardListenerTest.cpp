// The board on its own, with nothing above it but a listener that records what it hears: no level
// screen, no fight field, no party. A matching swap, a swap that swings back, the turn handed to the
// owner and given back, and the owner's answers that shape the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "board/BoardListener.h"
#include "board/BoardScreenFixture.h"
#include "board/CrushLayer.h"
#include "board/EleIcon.h"
#include "board/MatchRecord.h"
#include "board/OwnerTurnState.h"
#include "board/SwapAnimState.h"
#include "board/WaitTouchState.h"
#include "fight/FightLayer.h"
#include "fight/Player.h"
#include "level/GameLayer.h"

using namespace board;

namespace {

// No match; (0, 2) with (0, 3) makes the bottom row's three 0s, (0, 0) with (1, 0) matches nothing.
const char* const kPlayable[kRows] = {"01230123", "23012301", "01230123", "23012301",
                                      "01230123", "23012301", "00103012"};
// No swap of this board matches.
const char* const kStuck[kRows] = {"01230123", "12301230", "23012301", "30123012",
                                   "01230123", "12301230", "23012301"};

// Writes down what the board tells it, and answers as the test sets.
class RecordingOwner : public BoardListener {
public:
    bool isTutorial() const override { return tutorial; }
    int roleOfColour(int colour) const override { return colour == 2 ? 4 : colour; }
    void onWaitingForTouch() override { heard.push_back("waiting"); }
    void onSwapStarted() override { heard.push_back("swap"); }
    bool sayTip(const std::string& key, float) override {
        heard.push_back("tip " + key);
        return true;
    }
    void onMoveUsed() override { heard.push_back("move"); }
    void onActivated() override { heard.push_back("activated"); }
    void onSwapCrushing() override { heard.push_back("crushing"); }
    void onIconCrushed(int colour, int, const tessel::Vec2&) override {
        heard.push_back("icon " + std::to_string(colour));
    }
    void onMatchCrushed(const MatchRecord& match) override {
        heard.push_back("match " + std::to_string(match.element) + " of " + std::to_string(match.length));
    }
    void addMissionProgress(int kind, int amount) override {
        heard.push_back("mission " + std::to_string(kind) + " +" + std::to_string(amount));
    }
    void onTurnEnded(CrushLayer&) override { heard.push_back("turn ended"); }
    void onOwnerTurnFrame(CrushLayer&) override { ++ownerFrames; }

    /// How many times the board told this.
    int count(const std::string& what) const { return int(std::count(heard.begin(), heard.end(), what)); }
    /// The index of the first time, -1 for never.
    int first(const std::string& what) const {
        auto it = std::find(heard.begin(), heard.end(), what);
        return it == heard.end() ? -1 : int(it - heard.begin());
    }

    bool tutorial = false;
    std::vector<std::string> heard;
    int ownerFrames = 0;
};

class BoardAlone : public BoardScreenTest {
protected:
    void SetUp() override {
        BoardScreenTest::SetUp();
        ASSERT_EQ(GameLayer::getInstance(), nullptr);
        ASSERT_EQ(FightLayer::getInstance(), nullptr);
        ASSERT_EQ(Player::getInstance(), nullptr);
    }
    /// The board owned by the recording owner, laid out, waiting for a touch unless asked.
    void makeOwnedBoard(const char* const (&lines)[kRows], bool waiting = true) {
        crush = CrushLayer::create(&owner);
        ASSERT_NE(crush, nullptr);
        scene->addChild(crush);
        crush->getOverlay()->setVisible(false);
        step();
        layOut(lines);
        if (waiting) {
            crush->startPlayerTurn();
        }
    }
    /// Steps until the board tells the owner this, at most the seconds; whether it did.
    bool stepUntilHeard(const std::string& what, float seconds) {
        for (int frame = 0; frame < int(seconds * 60.0f) && owner.count(what) == 0; ++frame) {
            step();
        }
        return owner.count(what) > 0;
    }

    RecordingOwner owner;
};

TEST_F(BoardAlone, AMatchingSwapTellsTheMoveTheCrushAndTheMatchThenHandsTheTurnOver) {
    makeOwnedBoard(kPlayable);
    EXPECT_EQ(owner.heard, std::vector<std::string>{"waiting"});
    // The first tap selects and the board waits again for the second.
    tap(0, 2);
    owner.heard.clear();
    tap(0, 3);
    ASSERT_TRUE(crush->getStateMachine()->isInState(SwapAnimState::instance()));
    ASSERT_TRUE(stepUntilHeard("turn ended", 6.0f)) << ::testing::PrintToString(owner.heard);

    // The order of a matched swap: the buttons go off, the move counts, the icons wake, the crush
    // begins; the three 0s fly, count for their colour's mission, and the match is told 0.4 s later.
    const std::vector<std::string> opening(owner.heard.begin(), owner.heard.begin() + 4);
    EXPECT_EQ(opening, (std::vector<std::string>{"swap", "move", "activated", "crushing"}));
    EXPECT_GE(owner.count("icon 0"), 3);
    EXPECT_GE(owner.count("mission 0 +1"), 3);
    EXPECT_EQ(owner.count("match 0 of 3"), 1);
    EXPECT_LT(owner.first("icon 0"), owner.first("match 0 of 3"));
    EXPECT_LT(owner.first("match 0 of 3"), owner.first("turn ended"));
    EXPECT_EQ(owner.count("waiting"), 0) << "the board does not wait for a touch before the turn ends";
    EXPECT_EQ(owner.count("turn ended"), 1);

    // The owner has the turn: the board takes no touch and gives the owner its frames.
    EXPECT_TRUE(crush->getStateMachine()->isInState(OwnerTurnState::instance()));
    const int framesBefore = owner.ownerFrames;
    step(10);
    EXPECT_EQ(owner.ownerFrames, framesBefore + 10);
    const std::vector<int32_t> before = boardTypes();
    tap(1, 0);
    tap(1, 1);
    step(30);
    EXPECT_TRUE(crush->getStateMachine()->isInState(OwnerTurnState::instance()));
    EXPECT_EQ(boardTypes(), before) << "no swap while the owner has the turn";

    // Given back, the board waits for a touch again.
    owner.heard.clear();
    crush->startPlayerTurn();
    EXPECT_TRUE(crush->getStateMachine()->isInState(WaitTouchState::instance()));
    EXPECT_EQ(owner.first("waiting"), 0);
    const int framesGivenBack = owner.ownerFrames;
    step(10);
    EXPECT_EQ(owner.ownerFrames, framesGivenBack) << "no owner frames once given back";
}

TEST_F(BoardAlone, ASwapThatMatchesNothingSwingsBackAndWaitsAgainWithoutAMove) {
    makeOwnedBoard(kPlayable);
    const std::vector<int32_t> before = boardTypes();
    tap(0, 0);
    owner.heard.clear();
    tap(1, 0);
    stepSeconds(0.6f);
    EXPECT_EQ(owner.heard, (std::vector<std::string>{"swap", "waiting"}));
    EXPECT_EQ(boardTypes(), before);
    EXPECT_TRUE(crush->getStateMachine()->isInState(WaitTouchState::instance()));
}

TEST_F(BoardAlone, TheOwnersAnswersShapeTheBoard) {
    // The icons of a colour look like the character the owner names for it (2 is the fifth, family 5).
    makeOwnedBoard(kPlayable);
    EleIcon* two = crush->getEleIcon(6, 0);
    ASSERT_EQ(two->getType(), 0);
    two->changeType(2, 0);
    EXPECT_EQ(movementOf(two), "idle_5_1");

    // A board without a move: the owner's character says so once and the board takes new colours; in
    // the tutorial it says nothing and the board stays as it was laid out.
    scene->removeAllChildren();
    makeOwnedBoard(kStuck, false);
    ASSERT_FALSE(crush->hasPossibleMove());
    owner.heard.clear();
    crush->startPlayerTurn();
    EXPECT_EQ(owner.count("tip guide_tip_6"), 1);
    EXPECT_TRUE(crush->hasPossibleMove());

    scene->removeAllChildren();
    owner.tutorial = true;
    makeOwnedBoard(kStuck, false);
    owner.heard.clear();
    crush->startPlayerTurn();
    EXPECT_EQ(owner.count("tip guide_tip_6"), 0);
    EXPECT_FALSE(crush->hasPossibleMove()) << "the tutorial's board is laid out on purpose";
}

} // namespace
