// The daily tasks' dialog on the real bundle: rows capped at their targets, the score bar and the
// points still missing, claims one threshold a tap through the reward pop-up hooks, and the marks of
// the thresholds, read again after reopening the save.
#include "activities/DayActivityLayer.h"

#include <gtest/gtest.h>

#include "activities/ActivityScreenTest.h"
#include "base/TextJoin.h"
#include "rewards/DayActivityMgr.h"
#include "ui/LoadingBar.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"

using namespace tessel;

namespace {

// Checks the daily tasks' dialog against progress counted beforehand in DayActivityMgr. Finished
// tasks add points, and the points unlock three gifts at 20, 120 and 240, which the expected "more
// points" texts follow from. Tests count progress first and then open the dialog, which builds its
// rows, bar and marks from the manager. Claims go through the recording pop-up hook, so the
// fixture's lists show what was paid.
class DayActivityLayerTest : public ActivityScreenTest {
protected:
    Node* taskRow(DayActivityLayer* dialog, int task) {
        return findLayoutNode(dialog->layout(), tessel::joinText("ListView_5/node_", task));
    }
    // Gives "<missing>" when the path has no text node, so a renamed node shows up as a failed
    // comparison and not as a crash.
    std::string text(Node* root, const char* path) {
        auto* label = findLayoutChild<ui::Text>(root, path);
        return label ? label->getString() : "<missing>";
    }
    static void count(int task, int times) { DayActivityMgr::getInstance()->addProgress(task, times, true); }
};

TEST_F(DayActivityLayerTest, ANewDayShowsNothingDoneAndNothingToClaim) {
    DayActivityLayer* dialog = open(DayActivityLayer::create());
    ASSERT_NE(dialog, nullptr);
    for (int task = 0; task < DayActivityMgr::kKindCount; ++task) {
        SCOPED_TRACE(task);
        Node* row = taskRow(dialog, task);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(text(row, "Text_68"),
                  tessel::joinText("0/", DayActivityMgr::getInstance()->getTaskTarget(task)));
        EXPECT_FALSE(findLayoutNode(row, "Text_69")->isVisible());
        EXPECT_TRUE(shows(findLayoutNode(row, "Image_75"), DayActivityLayer::kNotDone));
    }
    EXPECT_FLOAT_EQ(findLayoutChild<ui::LoadingBar>(dialog->layout(), "scorebar")->getPercent(), 0.0f);
    // No points yet, so the full distance to the first threshold is shown.
    EXPECT_EQ(text(dialog->layout(), "needscore"), "20 more points to the next gift");
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(findLayoutNode(dialog->layout(), tessel::joinText("textget_", i))->isVisible());
    }
    EXPECT_FALSE(findLayoutNode(dialog->layout(), "btnget")->isVisible());
}

TEST_F(DayActivityLayerTest, ACounterAboveItsTargetShowsTheCappedProgressInGreen) {
    // Fourteen is above the target of 10: the row must stop at 10/10 and the task's 50 points must
    // count once.
    count(0, 14);
    DayActivityLayer* dialog = open(DayActivityLayer::create());
    ASSERT_NE(dialog, nullptr);
    Node* row = taskRow(dialog, 0);
    EXPECT_EQ(text(row, "Text_68_0"), "Win stage fights");
    EXPECT_EQ(text(row, "Text_68"), "10/10");
    EXPECT_EQ(text(row, "Text_69"), "+50");
    EXPECT_TRUE(findLayoutNode(row, "Text_69")->isVisible());
    const ColorRGBA green = findLayoutChild<ui::Text>(row, "Text_68")->getTextColor();
    EXPECT_EQ(green.r, 51);
    EXPECT_EQ(green.g, 144);
    EXPECT_EQ(green.b, 5);
    EXPECT_FALSE(shows(findLayoutNode(row, "Image_75"), DayActivityLayer::kNotDone));
    EXPECT_EQ(findLayoutChild<ui::TextAtlas>(dialog->layout(), "curscore")->getString(), "50");
    // The next threshold is found from the points and not from the claims: 50 is past 20, so the
    // text counts up to 120 although the first gift has not been taken.
    EXPECT_EQ(text(dialog->layout(), "needscore"), "70 more points to the next gift");
}

TEST_F(DayActivityLayerTest, OneTapClaimsOneThresholdAndTheButtonGoesWhenNothingIsLeft) {
    count(0, 10); // 50
    count(4, 5);  // 40
    count(10, 3); // 30
    // 125 points reach the thresholds of 20 and 120 but not 240, so exactly two claims are
    // waiting.
    count(1, 1);  // 5: 125 in all
    DayActivityLayer* dialog = open(DayActivityLayer::create());
    ASSERT_NE(dialog, nullptr);
    Node* get = findLayoutNode(dialog->layout(), "btnget");
    ASSERT_TRUE(get->isVisible());
    tapNode(dialog->layout(), "btnget");
    ASSERT_EQ(_popups.size(), 1u);
    EXPECT_EQ(_popups[0].size(), 2u) << "stamina and item 1004";
    // The button stays because the second threshold is still unclaimed.
    EXPECT_TRUE(get->isVisible());
    // The first pop-up is taken down so that nothing lies over the button for the second tap.
    closePopups();
    tapNode(dialog->layout(), "btnget");
    ASSERT_EQ(_popups.size(), 2u);
    EXPECT_EQ(_popups[1].size(), 4u);
    EXPECT_FALSE(get->isVisible());
    EXPECT_EQ(_popupZ, (std::vector<int>{10, 10}));
    dialog->removeFromParentAndCleanup(true);

    // Both the save data and the manager are dropped, so the marks and points in the new dialog
    // can only come from the save file.
    reopenSave();
    DayActivityMgr::destroyInstance();
    dialog = open(DayActivityLayer::create());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(shows(findLayoutNode(dialog->layout(), "textget_0"), DayActivityLayer::kTaken));
    EXPECT_TRUE(shows(findLayoutNode(dialog->layout(), "textget_1"), DayActivityLayer::kTaken));
    EXPECT_FALSE(findLayoutNode(dialog->layout(), "textget_2")->isVisible());
    EXPECT_FALSE(findLayoutNode(dialog->layout(), "btnget")->isVisible());
    // 240 - 125 = 115, so the points came back from the file as well as the claims.
    EXPECT_EQ(text(dialog->layout(), "needscore"), "115 more points to the next gift");
}

TEST_F(DayActivityLayerTest, AllThresholdsReachedFillTheBarAndHideTheMissingPoints) {
    for (int task = 0; task < DayActivityMgr::kKindCount; ++task) {
        // Ten counts for each task bring the total to at least the last threshold.
        count(task, 10);
    }
    DayActivityLayer* dialog = open(DayActivityLayer::create());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FLOAT_EQ(findLayoutChild<ui::LoadingBar>(dialog->layout(), "scorebar")->getPercent(), 100.0f);
    // No threshold lies ahead any more, so there is no distance to show.
    EXPECT_FALSE(findLayoutNode(dialog->layout(), "needscore")->isVisible());
    EXPECT_TRUE(findLayoutNode(dialog->layout(), "textget_2")->isVisible());
    // Nothing has been claimed in this test, so this picture marks a gift that is reached but not
    // yet taken.
    EXPECT_TRUE(shows(findLayoutNode(dialog->layout(), "textget_2"), "dayactivity_text_klq.png"));
}

} // namespace
