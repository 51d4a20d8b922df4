// Stage 0 fought in the running game on the real bundle, as a player whose tutorial is done fights it:
// the party's stage tapped on the world map and its dialog's OK, story 0's opening told by taps, every
// turn a valid swap tapped on the board, the slime killed, the ending told and its reward taken, and the
// battle map's result screen asked for once.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/LaunchedGameTest.h"
#include "app/SceneListeners.h"
#include "board/CrushLayer.h"
#include "board/EleIcon.h"
#include "board/SwapFinder.h"
#include "board/WaitTouchState.h"
#include "data/ParamMgr.h"
#include "data/ParamRecords.h"
#include "data/UserData.h"
#include "level/GameLayer.h"
#include "level/RoundSceneListener.h"
#include "level/StoryMgr.h"
#include "mainmenu/MainLayer.h"
#include "rewards/PopRewardLayer.h"
#include "scenes/GameMap.h"
#include "scenes/WordMap.h"
#include "widgets/SoundsMgr.h"

using namespace tessel;

namespace {

struct Result {
    bool won = false;
    int exp = -1;
    int extra = -1;
    std::array<float, 4> shares{};
    std::array<float, 4> expected{}; // the board's crushed counts over their sum when it was asked
};

// The game's own answer to the rounds, which also notes every result shown while it is the rounds'
// listener, in place of the application's.
class ResultNotes : public SceneListeners {
public:
    ResultNotes() : _previous(RoundSceneListener::set(this)) {}
    ~ResultNotes() { RoundSceneListener::set(_previous); }
    ResultNotes(const ResultNotes&) = delete;
    ResultNotes& operator=(const ResultNotes&) = delete;

    void showResult(bool won, int exp, int extra, const std::array<float, 4>& shares) override {
        results.push_back({won, exp, extra, shares, crushedShares(CrushLayer::getInstance())});
        goldAtResult = UserData::getInstance()->getGold();
        SceneListeners::showResult(won, exp, extra, shares);
    }

    std::vector<Result> results;
    int32_t goldAtResult = 0;

private:
    RoundSceneListener* _previous;
};

class LaunchedStageFightTest : public LaunchedGameTest {
protected:
    void tapCell(const CrushLayer& board, const BoardCell& cell) {
        const Vec2 at = worldPosition(board.getEleIcon(cell.row, cell.col));
        tap(at.x, at.y);
        step();
    }
};

TEST_F(LaunchedStageFightTest, StageZeroIsFoughtThroughTheBattleMapFromItsOpeningToOneResult) {
    AppDelegate app;
    MainLayer* menu = launchToMenu(app, [] { UserData::getInstance()->setNeedGuide(false); });
    ASSERT_NE(menu, nullptr);
    auto* world = dynamic_cast<WordMap*>(menu->getWordMap());
    auto* battle = dynamic_cast<GameMap*>(menu->getGameMap());
    ASSERT_NE(world, nullptr);
    ASSERT_NE(battle, nullptr);
    auto* level = dynamic_cast<GameLayer*>(battle->getLevelScreen());
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(world->getCurPosId(), 0);
    ASSERT_EQ(StoryMgr::getInstance()->getPosId(), 0);
    const int openingLines = StoryMgr::getInstance()->partSize(0);
    ASSERT_EQ(openingLines, 3);
    const int32_t goldBefore = UserData::getInstance()->getGold();

    // The battle map's result screen still shows; the test only notes what it was asked.
    ASSERT_NE(dynamic_cast<SceneListeners*>(&RoundSceneListener::current()), nullptr);
    ResultNotes notes;
    const std::vector<Result>& results = notes.results;

    forgetMusicFile();
    press(world->pointAt(world->getCurPosId()));
    Node* dialog = stageDialog(menu);
    ASSERT_NE(dialog, nullptr);
    press(dialog->getChildByName("btn_ok"));
    ASSERT_TRUE(battle->isInFight());

    int storyTaps = 0;
    int rewardTaps = 0;
    int swaps = 0;
    constexpr int kFramesAllowed = 120 * 60;
    int frames = 0;
    for (; frames < kFramesAllowed && results.empty(); frames += 15) {
        CrushLayer* board = level->getBoard();
        if (firstChildOf<PopRewardLayer>(menu)) {
            ++rewardTaps;
            tap(320, 480);
        } else if (level->getStoryListener()) {
            ++storyTaps;
            tap(320, 300);
        } else if (board && board->isVisible() &&
                   board->getStateMachine()->getCurrentState() == WaitTouchState::instance()) {
            BoardCell a{};
            BoardCell b{};
            ASSERT_TRUE(findMatchingSwap(*board, &a, &b)) << "the board offers no move";
            tapCell(*board, a);
            tapCell(*board, b);
            ++swaps;
        }
        step(15);
    }
    EXPECT_LT(frames, kFramesAllowed) << "the fight did not end within 120 s of game time";
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].won);
    EXPECT_EQ(results[0].exp, 12);
    EXPECT_EQ(results[0].extra, 0);
    for (int c = 0; c < 4; ++c) {
        EXPECT_FLOAT_EQ(results[0].shares[size_t(c)], results[0].expected[size_t(c)]) << "colour " << c;
    }
    EXPECT_GT(swaps, 0);
    EXPECT_GE(storyTaps, openingLines) << "the opening's three lines, then the ending's";
    EXPECT_GT(rewardTaps, 0) << "the ending's reward showed";
    const std::string music = rememberedMusicFile();
    EXPECT_TRUE(music == "zhandou1.mp3" || music == "zhandou2.mp3") << music;

    step(120);
    EXPECT_EQ(results.size(), 1u) << "the result is asked for once";
    EXPECT_EQ(CrushLayer::getInstance(), nullptr) << "the board went with the fight";
    EXPECT_FALSE(level->isFightRunning());
    // The slime's ten coins of 1 and the ending's pouch of 50 by the result; then the stage's own award.
    EXPECT_EQ(notes.goldAtResult - goldBefore, 10 + 50);
    const StageParam* stage = ParamMgr::getInstance()->getStage(0);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(UserData::getInstance()->getGold() - notes.goldAtResult, stage->awardGold);
    UserData::destroyInstance();
    EXPECT_EQ(UserData::getInstance()->getItemCount("key_story_gold_0_2_1", true), 1);
}

} // namespace
