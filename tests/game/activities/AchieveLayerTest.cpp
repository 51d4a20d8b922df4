// The achievements dialog on the real bundle: a row's stars, target text, progress, bar and claim
// button from the tracker, claims through taps that pay the crystals (read back from the save file),
// and the layout texts used as formats.
#include "activities/AchieveLayer.h"

#include <gtest/gtest.h>

#include "activities/ActivityDialogs.h"
#include "activities/ActivityScreenTest.h"
#include "base/TextJoin.h"
#include "data/AchieveMgr.h"
#include "rewards/PopRewardLayer.h"
#include "ui/Button.h"
#include "ui/LoadingBar.h"
#include "ui/Text.h"

using namespace tessel;

namespace {

// Reads the rows from the layout's nodes and claims by tapping them, so a test sees what the
// player sees. The tracker and the save are asked only for the outcome.
class AchieveLayerTest : public ActivityScreenTest {
protected:
    struct Row {
        int stars;
        std::string content, progress, reward;
        float bar;
        bool buttonShown, buttonEnabled;
    };
    // Copies the node values at the time of the call, so a Row taken before a claim stays as it
    // was and has to be read again afterwards.
    Row row(AchieveLayer* dialog, int kind) {
        Node* item = findLayoutNode(dialog->layout(), tessel::joinText("main_bg/item_", kind));
        // Zeroed because the stars are added up below, and because this empty row is what a
        // missing node returns.
        Row r{};
        if (!item) {
            // Marks the test as failed and carries on with the empty row, since a fatal assertion
            // cannot be used in a function that returns a value.
            ADD_FAILURE() << "no row " << kind;
            return r;
        }
        for (int n = 0; n < 3; ++n) {
            r.stars += findLayoutNode(item, tessel::joinText("star_", n))->isVisible() ? 1 : 0;
        }
        r.content = findLayoutChild<ui::Text>(item, "item_content")->getString();
        r.progress = findLayoutChild<ui::Text>(item, "persent")->getString();
        r.reward = findLayoutChild<ui::Text>(item, "reward_count")->getString();
        r.bar = findLayoutChild<ui::LoadingBar>(item, "bar")->getPercent();
        auto* get = findLayoutChild<ui::Button>(item, "bt_get");
        r.buttonShown = get->isVisible();
        r.buttonEnabled = get->isEnabled();
        return r;
    }
    void claim(AchieveLayer* dialog, int kind) {
        // Goes through the button itself, so a claim that is disabled is refused by the same path
        // that a player's tap takes.
        tapNode(dialog->layout(), tessel::joinText("main_bg/item_", kind, "/bt_get"));
    }
};

TEST_F(AchieveLayerTest, RowsShowTheTrackersLevelTargetAndRawProgress) {
    // Added before the dialog is made, so its rows are first filled with this progress.
    AchieveMgr::getInstance()->addProgress(1, 60, true);
    AchieveLayer* dialog = open(AchieveLayer::create());
    ASSERT_NE(dialog, nullptr);
    const Row fresh = row(dialog, 0);
    EXPECT_EQ(fresh.stars, 0);
    EXPECT_EQ(fresh.content, "Earn 5000 gold in all");
    EXPECT_EQ(fresh.progress, "0/5000");
    EXPECT_EQ(fresh.reward, "5");
    EXPECT_FLOAT_EQ(fresh.bar, 0.0f);
    EXPECT_TRUE(fresh.buttonShown);
    EXPECT_FALSE(fresh.buttonEnabled);
    const Row over = row(dialog, 1);
    // The text keeps the raw count while the bar stops at its full length: 60 of 10 would be 600
    // percent.
    EXPECT_EQ(over.progress, "60/10");
    EXPECT_FLOAT_EQ(over.bar, 100.0f);
    EXPECT_TRUE(over.buttonEnabled);
    // A tap on the disabled claim of row 0 gives nothing.
    claim(dialog, 0);
    // A wrong claim would show in one of two ways, as a raised level or as paid crystals, so both
    // are checked.
    EXPECT_EQ(AchieveMgr::getInstance()->getLevel(0), 0);
    EXPECT_EQ(UserData::getInstance()->getCrystal(), 0);
}

// Progress 25 passes the second target of 20 but not the third of 40, so exactly two claims are
// possible in a row. They pay 5 and 8 crystals, and the row then offers the 10 of the third level.
TEST_F(AchieveLayerTest, TwoClaimsInARowPayEachLevelsCrystalsAndRefillTheTarget) {
    AchieveMgr::getInstance()->addProgress(2, 25, true);
    AchieveLayer* dialog = open(AchieveLayer::create());
    ASSERT_NE(dialog, nullptr);
    claim(dialog, 2);
    // The pop-up of the first claim shows over the dialog; the player closes it before the next.
    PopRewardLayer* popup = firstChildOf<PopRewardLayer>(dialog);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), AchieveLayer::kPopupZOrder);
    // The tap for the second claim has to reach the dialog's button and not the pop-up above it.
    popup->removeFromParentAndCleanup(true);
    Row r = row(dialog, 2);
    EXPECT_EQ(r.stars, 1);
    EXPECT_EQ(r.content, "Obtain 20 weapons") << "the copy of the layout's text, not the filled one";
    // Claiming takes nothing off the progress: the same 25 now counts towards the next target.
    EXPECT_EQ(r.progress, "25/20");
    EXPECT_TRUE(r.buttonEnabled);
    claim(dialog, 2);
    r = row(dialog, 2);
    EXPECT_EQ(r.stars, 2);
    EXPECT_EQ(r.content, "Obtain 40 weapons");
    EXPECT_EQ(r.progress, "25/40");
    EXPECT_EQ(r.reward, "10");
    EXPECT_FALSE(r.buttonEnabled);
    UserData* save = reopenSave();
    // The sum of both payments, 13, read from the reopened save, so each claim must have been
    // written and not only added in memory.
    EXPECT_EQ(save->getCrystal(), 5 + 8);
    EXPECT_EQ(save->current().achLv[2], 2);
}

// Progress 3 reaches the first target of 1 but not the next of 10, so one claim takes the same row
// from the singular to the plural.
TEST_F(AchieveLayerTest, ACountOfOneTakesTheSingularAndLargerCountsThePlural) {
    AchieveMgr::getInstance()->addProgress(4, 3, true);
    AchieveLayer* dialog = open(AchieveLayer::create());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(row(dialog, 4).content, "Defeat 1 boss");
    claim(dialog, 4);
    // Only clears the way if a pop-up is there. Whether one appears is not what this test is
    // about, so its absence is no failure.
    if (PopRewardLayer* popup = firstChildOf<PopRewardLayer>(dialog)) {
        popup->removeFromParentAndCleanup(true);
    }
    EXPECT_EQ(row(dialog, 4).content, "Defeat 10 bosses");
}

TEST_F(AchieveLayerTest, TheThirdClaimShowsEveryStarAndHidesTheButton) {
    // Written straight into the save, so the two earlier levels paid nothing and the total at the
    // end is the third level's 10 alone.
    UserData::getInstance()->current().achLv[4] = 2;
    AchieveMgr::getInstance()->addProgress(4, 50, true);
    AchieveLayer* dialog = open(AchieveLayer::create());
    ASSERT_NE(dialog, nullptr);
    claim(dialog, 4);
    const Row r = row(dialog, 4);
    EXPECT_EQ(r.stars, 3);
    EXPECT_FALSE(r.buttonShown);
    // With no fourth level to move on to, the row keeps showing the last target and the last
    // reward.
    EXPECT_EQ(r.progress, "50/50");
    EXPECT_EQ(r.reward, "10");
    EXPECT_EQ(reopenSave()->getCrystal(), 10);
}

// The dialog is looked up again in the scene after the tap, since the old pointer may no longer be
// used once it is removed.
TEST_F(AchieveLayerTest, TheCloseButtonRemovesTheDialog) {
    AchieveLayer* dialog = open(AchieveLayer::create());
    ASSERT_NE(dialog, nullptr);
    tapNode(dialog->layout(), "main_bg/bt_close");
    EXPECT_EQ(firstChildOf<AchieveLayer>(_scene), nullptr);
}

// The text comes from a layout and is used as a printf format with one int, so it is filled only
// when it asks for exactly that. A second %d, a %s or a %n would read or write through an argument
// that was never passed, and such texts come back unchanged.
TEST(ActivityTexts, ALayoutTextFillsOnlyItsOneNumber) {
    struct Case {
        const char *format, *filled;
    };
    for (const Case& c :
         {Case{"Win %d stages", "Win 7 stages"}, Case{"%d%% done", "7% done"}, Case{"no number", "no number"},
          Case{"%s stages", "%s stages"}, Case{"%d of %d", "%d of %d"}, Case{"%n%d", "%n%d"},
          Case{"ends in %", "ends in %"}, Case{"%03d", "007"}}) {
        // "%d%% done" counts as one number because %% takes no argument, and flags and width are
        // kept, so "%03d" gives 007.
        EXPECT_EQ(activity_dialogs::fillOneNumber(c.format, 7), c.filled) << c.format;
    }
}

} // namespace
