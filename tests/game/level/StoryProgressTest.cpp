// The story progress (which story is current, its advance and the saved index) and the story
// information screen's chapters.
#include <gtest/gtest.h>

#include <vector>

#include "2d/Scene.h"
#include "base/TextJoin.h"
#include "data/UserData.h"
#include "level/StoryFixture.h"
#include "level/StoryMgr.h"
#include "scenes/StoryInfoLayer.h"
#include "ui/Text.h"
#include "widgets/LayoutChild.h"

using namespace tessel;

namespace {

// The tests put a story index into the save record, let the story manager or the information
// screen read it, then check the result, often again after reopening the save. The manager takes
// its index from the record when it is created, so the helper destroys the instance and the next
// getInstance() starts from the new value. A StoryMgr pointer fetched before this call must not be
// used after it.
void setSavedStory(int index) {
    UserData::getInstance()->current().storyIdx = index;
    StoryMgr::destroyInstance();
}

} // namespace

TEST(StoryInfo, UnlocksALineOnceTheStoryIsPastItsThreshold) {
    const struct {
        int story;
        // Stories 1 and 2 pin the first threshold from both sides, and 30 and 31 the last; -1
        // means no line is open yet.
        int line;
    } rows[] = {{0, -1}, {1, -1}, {2, 0}, {5, 1}, {11, 3}, {30, 9}, {31, 10}};
    for (const auto& row : rows) {
        EXPECT_EQ(StoryInfoLayer::unlockedIndexFor(row.story), row.line) << "story " << row.story;
    }
}

TEST_F(StoryTest, TheInformationScreenShowsTheOpenedChaptersAndFadesTheNewestLineOnce) {
    struct Row {
        int story;
        int shownChapters;
        const char* newest; // under the scroll, or null for none
        int savedLine;
    };
    const Row rows[] = {
        {0, 0, nullptr, -1},
        {5, 1, "item_0/content_1", 1},
        {11, 2, "item_1/content_1", 3},
        {31, 7, "item_6/content_0", 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.story);
        setSavedStory(row.story);
        // With -1 saved, the first opening takes the newest line as unseen; the second finds the
        // index saved by the first, so the line starts at full opacity.
        UserData::getInstance()->current().showStoryTextIdx = -1;
        for (int opening = 0; opening < 2; ++opening) {
            StoryInfoLayer* screen = StoryInfoLayer::create();
            ASSERT_NE(screen, nullptr);
            scene->addChild(screen);
            step();
            int shown = 0;
            for (int n = 0; n < StoryInfoLayer::kChapters; ++n) {
                ASSERT_NE(screen->getChapter(n), nullptr);
                shown += screen->getChapter(n)->isVisible() ? 1 : 0;
                // The open chapters must be the first ones without a gap, not just the right
                // number.
                EXPECT_EQ(screen->getChapter(n)->isVisible(), n < row.shownChapters) << "chapter " << n;
            }
            EXPECT_EQ(shown, row.shownChapters);
            if (!row.newest) {
                EXPECT_EQ(screen->getNewestLine(), nullptr);
            } else {
                const std::string path = tessel::joinText("main_sub_bg_2/scroll/", row.newest);
                EXPECT_EQ(screen->getNewestLine(), findLayoutNode(screen->getRoot(), path));
                // Two nulls would pass the comparison above, so this also proves that the path
                // exists.
                ASSERT_NE(screen->getNewestLine(), nullptr);
                EXPECT_TRUE(screen->getNewestLine()->isVisible());
                EXPECT_EQ(screen->getNewestLine()->getOpacity(), opening == 0 ? 0 : 255)
                    << "the newest line fades in the first time only";
            }
            stepSeconds(2.6f);
            if (row.newest) {
                EXPECT_EQ(screen->getNewestLine()->getOpacity(), 255);
            }
            screen->removeFromParent();
            step();
            reopenSave();
            EXPECT_EQ(UserData::getInstance()->current().showStoryTextIdx, row.savedLine);
        }
    }
}

TEST_F(StoryTest, FinishingAStoryMarksItsPlaceAndMakesTheNextCurrent) {
    StoryMgr* stories = StoryMgr::getInstance();
    ASSERT_EQ(stories->getStoryIdx(), 0);
    ASSERT_EQ(stories->getPosId(), 0);
    ASSERT_GT(stories->partSize(0), 0);
    stories->finishStory();
    EXPECT_EQ(stories->getStoryIdx(), 1);
    // The position is read after the finish, so the single mark belongs to the new story, while
    // isPassBoss[0] below belongs to the finished one.
    EXPECT_EQ(marks, std::vector<int>{stories->getPosId()});
    EXPECT_GT(stories->getPosId(), 0);
    reopenSave();
    EXPECT_EQ(UserData::getInstance()->current().storyIdx, 1);
    EXPECT_EQ(UserData::getInstance()->current().isPassBoss[0], 1);
    EXPECT_FALSE(stories->isAllDone());
}

TEST_F(StoryTest, FinishingTheLastStoryClearsTheMarkersAndSavesPastIt) {
    setSavedStory(StoryMgr::kLastStory);
    StoryMgr* stories = StoryMgr::getInstance();
    ASSERT_EQ(stories->getStoryIdx(), 30);
    const int place = stories->getPosId();
    // The position indexes isPassBoss further down, so it must not be negative.
    ASSERT_GE(place, 0);
    stories->finishStory();
    EXPECT_EQ(markClears, 1);
    EXPECT_TRUE(marks.empty());
    reopenSave();
    EXPECT_EQ(UserData::getInstance()->current().storyIdx, 31);
    EXPECT_EQ(UserData::getInstance()->current().isPassBoss[place], 1);
    EXPECT_TRUE(stories->isAllDone());
    // The manager is built again from the saved 31, one past the last story; the pointer held
    // above is dead from here.
    StoryMgr::destroyInstance();
    EXPECT_EQ(StoryMgr::getInstance()->getPosId(), -1) << "the next start has no story";
    EXPECT_EQ(StoryMgr::getInstance()->getPart(0), nullptr);
    // The position is -1 here too, so a bare comparison would let -1 in; with no story left it
    // must be refused.
    EXPECT_FALSE(StoryMgr::getInstance()->checkEnterStory(-1));
}

TEST_F(StoryTest, ASavedStoryIndexOutOfRangeIsClamped) {
    const struct {
        int saved;
        int used;
        int posId;
    } rows[] = {{-4, 0, 0}, {99, 31, -1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.saved);
        setSavedStory(row.saved);
        // Emptied before the manager is created, so the second row cannot pass on the first row's
        // message.
        log.takeLines();
        EXPECT_EQ(StoryMgr::getInstance()->getStoryIdx(), row.used);
        EXPECT_EQ(StoryMgr::getInstance()->getPosId(), row.posId);
        EXPECT_TRUE(log.sawLineContaining("saved story index"));
    }
}

TEST_F(StoryTest, TheInformationScreenSlidesUpFromBelowAndItsCloseButtonTakesItAway) {
    StoryInfoLayer* screen = StoryInfoLayer::create();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->getRoot(), nullptr);
    // The close button detaches the screen, and without this reference the getParent() check would
    // read a freed node.
    screen->retain();
    scene->addChild(screen);
    EXPECT_EQ(screen->getRoot()->getPosition(), (Vec2{0.0f, 100.0f - float(kHeight)}));
    // Half of the 0.3 s slide: the root must be strictly between its start and its end.
    stepSeconds(0.15f);
    EXPECT_LT(screen->getRoot()->getPositionY(), 0.0f);
    EXPECT_GT(screen->getRoot()->getPositionY(), 100.0f - float(kHeight));
    stepSeconds(0.2f);
    EXPECT_EQ(screen->getRoot()->getPosition(), Vec2::ZERO) << "up in 0.3 s";
    tapNode(findLayoutNode(screen->getRoot(), "main_bg/bt_close"));
    EXPECT_EQ(screen->getParent(), nullptr);
    screen->release();
}

TEST_F(StoryTest, TheStoryMarkerStandsOnTheCurrentStorysPlaceUntilAllAreDone) {
    StoryMgr* stories = StoryMgr::getInstance();
    stories->showStoryMark();
    EXPECT_EQ(markClears, 1) << "the old marker goes first";
    EXPECT_EQ(marks, std::vector<int>{stories->getPosId()});
    EXPECT_TRUE(stories->checkEnterStory(stories->getPosId()));
    EXPECT_FALSE(stories->checkEnterStory(stories->getPosId() + 1));

    setSavedStory(StoryMgr::kLastStory + 1);
    // The first half left one mark and one clear, which would hide what the call below does.
    marks.clear();
    markClears = 0;
    StoryMgr::getInstance()->showStoryMark();
    EXPECT_TRUE(marks.empty());
    // With no story left the call does not even clear, unlike finishing the last story, which
    // clears once.
    EXPECT_EQ(markClears, 0);
}
