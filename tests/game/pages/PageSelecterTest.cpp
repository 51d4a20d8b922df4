// The page selector: the label from creation, the arrows at both ends, the owner told (old, new) before
// the label changes, and the half second after a turn in which presses are ignored.
#include "pages/PageSelecter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "scenes/ScreenTestSupport.h"
#include "ui/TextAtlas.h"
#include "widgets/GameButton.h"

using namespace tessel;

// Each test builds its selector through open(), whose callback logs what the owner is told; the
// tests then press arrows, step frames and compare that log with the label and the arrows'
// visibility.
class PageSelecterTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Done before the test body runs, so the sheet's frames are in the cache by the time
        // open() names the arrow pictures.
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/comui.plist");
    }
    PageSelecter* open(int count) {
        // The atlas starts at '.', and '/' and the digits follow it in character order, so one
        // strip can draw "1/5". The initial "110" is gone once the selector exists: the tests read
        // "1/1" or "1/5" straight after open().
        _label = ui::TextAtlas::create("110", "fonts/num_pageselect.png", 16, 26, ".");
        PageSelecter* selector = PageSelecter::create(count, "com_pagejt_0.png", "com_pagejt_1.png",
                                                      "com_pagejt_2.png", _label, [this](int from, int to) {
                                                          _turns.emplace_back(from, to);
                                                          // Copies the text as it stands during the call,
                                                          // which is how a test can tell that the owner hears
                                                          // of a turn before the label changes.
                                                          _labelAtTurn.push_back(_label->getString());
                                                      });
        Scene* scene = Scene::create();
        selector->setPositionXY(320, 480);
        scene->addChild(selector);
        show(scene);
        return selector;
    }
    // Set by open() and not retained here; null until then, and the callback dereferences it.
    ui::TextAtlas* _label = nullptr;
    std::vector<std::pair<int, int>> _turns;
    std::vector<std::string> _labelAtTurn;
};

TEST_F(PageSelecterTest, ShowsTheFirstPageWithOnlyTheRightArrowAndMirrorsTheLeftOne) {
    PageSelecter* selector = open(5);
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(_label->getString(), "1/5");
    EXPECT_FALSE(selector->getLeftButton()->isVisible());
    EXPECT_TRUE(selector->getRightButton()->isVisible());
    EXPECT_FLOAT_EQ(selector->getLeftButton()->getPositionX(), -60.0f);
    EXPECT_FLOAT_EQ(selector->getLeftButton()->getScaleX(), -1.0f);
    EXPECT_FLOAT_EQ(selector->getRightButton()->getPositionX(), 60.0f);
}

// The selector stands at x 320 and its right arrow 60 further on, hence the tap at 380. With 60
// frames to the second, 29 frames are about 0.48 s, just short of the wait's end; stepUntil then
// allows a few more for isBusy() to clear.
TEST_F(PageSelecterTest, TurnsOnePagePerHalfSecondAndTellsTheOwnerBeforeTheLabel) {
    PageSelecter* selector = open(5);
    ASSERT_NE(selector, nullptr);
    // A real tap on the right arrow, then a second press at once: one page only.
    tap(380, 480);
    selector->nextPage();
    // Stops the test here on a wrong count, so the indexing below stays in range.
    ASSERT_EQ(_turns.size(), 1u);
    EXPECT_EQ(_turns[0], std::make_pair(1, 2));
    EXPECT_EQ(_labelAtTurn[0], "1/5");
    EXPECT_EQ(_label->getString(), "2/5");
    EXPECT_TRUE(selector->getLeftButton()->isVisible());
    step(29);
    selector->nextPage();
    EXPECT_EQ(_turns.size(), 1u) << "still within the half second";
    ASSERT_TRUE(stepUntil([selector] { return !selector->isBusy(); }, 5));
    selector->previousPage();
    ASSERT_EQ(_turns.size(), 2u);
    EXPECT_EQ(_turns[1], std::make_pair(2, 1));
    EXPECT_FALSE(selector->getLeftButton()->isVisible());
}

TEST_F(PageSelecterTest, HidesTheRightArrowOnTheLastPageAndNeverTurnsPastTheEnds) {
    PageSelecter* selector = open(3);
    ASSERT_NE(selector, nullptr);
    selector->previousPage();
    EXPECT_TRUE(_turns.empty());
    for (int press = 0; press < 4; ++press) {
        selector->nextPage();
        // 31 frames outlast the half second, so a later press is refused for the page end and not
        // for the wait: of four presses, 1 to 2 and 2 to 3 turn, and the last two do nothing.
        step(31);
    }
    EXPECT_EQ(selector->getCurrentPage(), 3);
    EXPECT_EQ(_turns.size(), 2u);
    EXPECT_EQ(_label->getString(), "3/3");
    EXPECT_FALSE(selector->getRightButton()->isVisible());
    EXPECT_TRUE(selector->getLeftButton()->isVisible());
}

// A single page is both first and last, yet its right arrow stays visible, unlike the last page
// reached by turning. Hiding the arrow whenever the current page equals the count would break
// this.
TEST_F(PageSelecterTest, WithOnePageTheRightArrowStaysAndDoesNothing) {
    PageSelecter* selector = open(1);
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(_label->getString(), "1/1");
    selector->nextPage();
    EXPECT_TRUE(_turns.empty());
    EXPECT_TRUE(selector->getRightButton()->isVisible());
    EXPECT_FALSE(selector->getLeftButton()->isVisible());
}
