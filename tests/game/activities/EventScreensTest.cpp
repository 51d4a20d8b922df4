// The seasonal event screens on the real bundle: the magpie week's day task from the server day, its
// raw progress, claim and bonus (the pop-up read back, the taken flag after reopening the save), and
// the national-day slots as open, reached and taken, with a claim through a tap and the way to the
// store.
#include <gtest/gtest.h>

#include "activities/ActivityScreenTest.h"
#include "activities/GuoqingActivityData.h"
#include "activities/GuoqingLayer.h"
#include "activities/MagPieLayer.h"
#include "base/TextJoin.h"
#include "ground/GameMenu.h"
#include "rewards/MagPieMgr.h"
#include "rewards/PopRewardLayer.h"
#include "store/StoreLayer2.h"
#include "ui/Text.h"
#include "ui/Widget.h"

using namespace tessel;

namespace {

// Opens each event dialog over a prepared save record and checks which layout nodes are visible,
// enabled and filled in, then taps a claim and checks the reward pop-up and the taken state. The
// magpie dialog shows a single task, the one MagPieMgr holds, so the tests set that task before
// they create the dialog. The national-day dialog shows its slots side by side and takes their
// state from the save's counters and from stored reward flags. Both read their input when opened,
// so the save must be filled in first.
class EventScreensTest : public ActivityScreenTest {
protected:
    void TearDown() override { ActivityScreenTest::TearDown(); }
    static Node* magpieNode(MagPieLayer* dialog, const std::string& name) {
        return findLayoutNode(dialog->layout(), tessel::joinText("main_bg/sub_bg_1/", name));
    }
    static Node* slotNode(GuoqingLayer* dialog, int slot, const std::string& name) {
        // Slots count from 0 and layout nodes from 1: slot 0 is under sub_bg_1 and slot 2 under
        // sub_bg_3. Paths written out in the tests already carry the added one.
        return findLayoutNode(dialog->layout(), tessel::joinText("main_bg/sub_bg_", slot + 1, "/", name));
    }
};

TEST_F(EventScreensTest, TheMagpieTaskIsTheDaysAndNoneOutsideTheWeek) {
    // The week runs from day 57 to day 63, which give tasks 0 and 6; the days on either side, 56
    // and 64, give kNoTask.
    EXPECT_EQ(MagPieLayer::taskOfDay(56), MagPieMgr::kNoTask);
    EXPECT_EQ(MagPieLayer::taskOfDay(57), 0);
    EXPECT_EQ(MagPieLayer::taskOfDay(63), 6);
    EXPECT_EQ(MagPieLayer::taskOfDay(64), MagPieMgr::kNoTask);
    MagPieMgr::getInstance()->setCurTask(MagPieLayer::taskOfDay(56));
    MagPieLayer* dialog = open(MagPieLayer::create());
    ASSERT_NE(dialog, nullptr);
    for (int i = 0; i < MagPieMgr::kTaskCount; ++i) {
        EXPECT_FALSE(magpieNode(dialog, tessel::joinText("task_content_", i))->isVisible());
    }
    EXPECT_FALSE(magpieNode(dialog, "task_fin_num")->isVisible());
    EXPECT_FALSE(magpieNode(dialog, "bt_get")->isVisible());
}

TEST_F(EventScreensTest, AMagpieClaimAddsTheBonusOfTwoTasksReachedAndStaysTaken) {
    SaveRecord& save = UserData::getInstance()->current();
    // Two tasks have reached their targets, which is what the bonus needs. Task 2 stands at 9 of
    // 7, and the text below must show that 9 uncut.
    save.magpieCurNum[2] = 9;
    save.magpieCurNum[5] = 7;
    UserData::getInstance()->saveAll(true);
    MagPieMgr::getInstance()->setCurTask(2);
    MagPieLayer* dialog = open(MagPieLayer::create());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(magpieNode(dialog, "task_content_2")->isVisible());
    EXPECT_FALSE(magpieNode(dialog, "task_content_5")->isVisible());
    EXPECT_EQ(findLayoutChild<ui::Text>(dialog->layout(), "main_bg/sub_bg_1/task_fin_num")->getString(),
              "(9/7)");
    auto* get = findLayoutChild<ui::Widget>(dialog->layout(), "main_bg/sub_bg_1/bt_get");
    // Asserted before the tap, because a hidden or disabled button would make the missing pop-up
    // below look like a fault of the claim.
    ASSERT_TRUE(get->isVisible() && get->isEnabled());
    tapNode(dialog->layout(), "main_bg/sub_bg_1/bt_get");
    // The pop-up is a child of the dialog, not of the scene, so it has to be examined before the
    // dialog is removed.
    PopRewardLayer* popup = firstChildOf<PopRewardLayer>(dialog);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), MagPieLayer::kPopupZOrder);
    ASSERT_EQ(popup->rewards().size(), 2u);
    EXPECT_EQ(popup->rewards()[0].itemId, -102);
    EXPECT_EQ(popup->rewards()[0].count, 20);
    EXPECT_EQ(popup->rewards()[1].itemId, 1014);
    EXPECT_EQ(popup->rewards()[1].count, 5);
    EXPECT_FALSE(get->isVisible());
    // The dialog takes its children with it: neither popup nor get may be used after this line.
    dialog->removeFromParentAndCleanup(true);

    reopenSave();
    // Set again before the second dialog opens. With no current task the claim button would be
    // hidden anyway, and the check would prove nothing about the saved taken flag.
    MagPieMgr::getInstance()->setCurTask(2);
    dialog = open(MagPieLayer::create());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(magpieNode(dialog, "bt_get")->isVisible());
}

TEST_F(EventScreensTest, AMagpieTaskShortOfItsTargetCannotBeClaimed) {
    UserData::getInstance()->current().magpieCurNum[0] = 10;
    MagPieMgr::getInstance()->setCurTask(0);
    MagPieLayer* dialog = open(MagPieLayer::create());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(findLayoutChild<ui::Text>(dialog->layout(), "main_bg/sub_bg_1/task_fin_num")->getString(),
              "(10/77)");
    auto* get = findLayoutChild<ui::Widget>(dialog->layout(), "main_bg/sub_bg_1/bt_get");
    // Three states differ here: a task short of its target (10 of 77) shows its button switched
    // off, a reached one shows it switched on, and a taken one hides it.
    EXPECT_TRUE(get->isVisible());
    EXPECT_FALSE(get->isEnabled());
    // A tap on the disabled button must have no effect, so no pop-up may appear.
    tapNode(dialog->layout(), "main_bg/sub_bg_1/bt_get");
    EXPECT_EQ(firstChildOf<PopRewardLayer>(dialog), nullptr);
}

TEST_F(EventScreensTest, NationalDaySlotsShowOpenReachedAndTakenAndATapClaims) {
    SaveRecord& save = UserData::getInstance()->current();
    save.dayPass = 7; // task 0 reached, past its target
    // The slot shows what is missing, not what is done: a target of 20 less 12 leaves the "8"
    // checked below.
    save.dayTa = 12;  // task 1 open: 8 missing
    save.payRemGuoqing = 1;
    // The arguments are the event, the slot and the state; state 2 means taken, the same value a
    // claim by tap leaves for slot 0 at the end of this test.
    UserData::getInstance()->setActivityRewardGet(GuoqingActivityData::kEventKey, 2, 2); // task 2 taken
    GuoqingLayer* dialog = open(GuoqingLayer::create());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(findLayoutChild<ui::Text>(dialog->layout(), "main_bg/sub_bg_2/lack")->getString(), "8");
    EXPECT_TRUE(slotNode(dialog, 1, "lack")->isVisible());
    EXPECT_FALSE(slotNode(dialog, 1, "bt_get_0")->isVisible());
    // Reached: the missing amount is not shown, the icons move up, the claim is on.
    EXPECT_FALSE(slotNode(dialog, 0, "lack")->isVisible());
    EXPECT_FALSE(slotNode(dialog, 0, "task_fin_num_0")->isVisible());
    EXPECT_FLOAT_EQ(slotNode(dialog, 0, "icon_0_0")->getPositionY(), 55.0f);
    auto* get0 = findLayoutChild<ui::Widget>(dialog->layout(), "main_bg/sub_bg_1/bt_get_0");
    EXPECT_TRUE(get0->isVisible() && get0->isEnabled());
    // Taken: shown, off, without its word.
    auto* get2 = findLayoutChild<ui::Widget>(dialog->layout(), "main_bg/sub_bg_3/bt_get_0");
    EXPECT_TRUE(get2->isVisible());
    EXPECT_FALSE(get2->isEnabled());
    EXPECT_FALSE(slotNode(dialog, 2, "bt_get_0/word_0")->isVisible());

    tapNode(dialog->layout(), "main_bg/sub_bg_1/bt_get_0");
    // Exactly one pop-up may be recorded for the tap, and its two entries are the slot's whole
    // reward.
    ASSERT_EQ(_popups.size(), 1u);
    EXPECT_EQ(_popups[0].size(), 2u) << "gold and item 1014";
    // Unlike the magpie button, a claimed national-day button stays on show, switched off and
    // without its word, so the state after a tap equals the one slot 2 opened with.
    EXPECT_FALSE(get0->isEnabled());
    EXPECT_FALSE(slotNode(dialog, 0, "bt_get_0/word_0")->isVisible());
    EXPECT_EQ(UserData::getInstance()->getActivityRewardGet(GuoqingActivityData::kEventKey, 0), 2);
}

TEST_F(EventScreensTest, TheStoreButtonOpensTheStoresThirdPageAndCloses) {
    // A main menu on the scene, which the store opens over.
    struct SceneMenu : GameMenu {
        explicit SceneMenu(Node* scene) : scene(scene) {}
        // Hands out the test's own scene, so the store is added where the loop below looks for it.
        // The menu object is passed to nobody: it only has to be alive when the button is tapped.
        Node* menuNode() override { return scene; }
        Node* scene;
    } menu(_scene);
    GuoqingLayer* dialog = open(GuoqingLayer::create());
    ASSERT_NE(dialog, nullptr);
    tapNode(dialog->layout(), "Button_1");
    // Collects the page of each store found, so the comparison proves both that exactly one store
    // opened and that it shows page 3.
    std::vector<int> pages;
    for (Node* child : _scene->getChildren()) {
        if (auto* store = dynamic_cast<StoreLayer2*>(child)) {
            pages.push_back(store->currentPage());
        }
    }
    EXPECT_EQ(pages, std::vector<int>{3});
    EXPECT_EQ(firstChildOf<GuoqingLayer>(_scene), nullptr);
}

} // namespace
