// A stage fought from end to end on the real bundle: stage 0 entered as the battle map enters it (the
// map's part played by the test, which records what the fight asks of it), story 0's opening told by
// taps, every turn a valid swap tapped on the board, the slime killed, the ending's reward, the result.
#include <gtest/gtest.h>

#include <array>

#include "2d/Scene.h"
#include "board/CrushLayer.h"
#include "board/SwapFinder.h"
#include "board/WaitTouchState.h"
#include "data/UserData.h"
#include "fight/FightLayer.h"
#include "level/GameLayer.h"
#include "level/StoryFixture.h"
#include "level/StoryMgr.h"
#include "rewards/PopRewardLayer.h"
#include "ui/ListView.h"
#include "widgets/SoundsMgr.h"

using namespace tessel;

namespace {

class StageFightTest : public StoryFightTest {
protected:
    bool popupShown() const {
        for (Node* child : menu->getChildren()) {
            if (dynamic_cast<PopRewardLayer*>(child)) {
                return true;
            }
        }
        return false;
    }
};

} // namespace

TEST_F(StageFightTest, StageZeroIsFoughtFromItsOpeningToItsResult) {
    UserData::getInstance()->setNeedGuide(false);
    UserData::getInstance()->saveAll(true);
    const int32_t goldBefore = UserData::getInstance()->getGold();
    ASSERT_EQ(StoryMgr::getInstance()->getPosId(), 0);
    const int openingLines = StoryMgr::getInstance()->partSize(0);
    ASSERT_EQ(openingLines, 3);

    // The fixture plays the battle map's part: its stories, the end of a part, the result.
    forgetMusicFile();
    level->startFight();
    ASSERT_TRUE(level->isFightRunning());
    crush = level->getBoard();
    ASSERT_NE(crush, nullptr);
    const std::string music = rememberedMusicFile();
    EXPECT_TRUE(music == "zhandou1.mp3" || music == "zhandou2.mp3") << music;

    int openingTaps = 0;
    int swaps = 0;
    const int kFramesAllowed = 120 * 60;
    int frames = 0;
    for (; frames < kFramesAllowed && results.empty(); frames += 15) {
        if (popupShown() || (storyRunning && level->getStoryListener())) {
            if (partsRun.size() == 1 && ends.empty()) {
                ++openingTaps;
            }
            tapPanel();
        } else if (crush && crush->isVisible() && inState(WaitTouchState::instance())) {
            BoardCell a{};
            BoardCell b{};
            ASSERT_TRUE(findMatchingSwap(*crush, &a, &b)) << "the board offers no move";
            tap(a.row, a.col);
            tap(b.row, b.col);
            ++swaps;
        }
        step(15);
    }
    step(60);
    EXPECT_LT(frames, kFramesAllowed) << "the fight did not end within 120 s";
    EXPECT_EQ(partsRun, (std::vector<int>{0, 2})) << "the opening, then the ending";
    EXPECT_EQ(ends, (std::vector<int>{0, 2}));
    EXPECT_EQ(openingTaps, openingLines) << "one tap per line of the opening; the last ends it";
    EXPECT_GT(swaps, 0);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].won);
    EXPECT_EQ(results[0].exp, 12);
    EXPECT_EQ(results[0].extra, 0);
    for (int c = 0; c < 4; ++c) {
        EXPECT_FLOAT_EQ(results[0].shares[size_t(c)], results[0].expectedShares[size_t(c)]) << "colour " << c;
    }
    EXPECT_EQ(CrushLayer::getInstance(), nullptr);
    EXPECT_FALSE(level->isFightRunning());
    // The slime's ten coins of 1 and the ending's pouch of 50.
    EXPECT_EQ(UserData::getInstance()->getGold() - goldBefore, 10 + 50);
    reopenSave();
    EXPECT_EQ(UserData::getInstance()->getItemCount("key_story_gold_0_2_1", true), 1);
}
