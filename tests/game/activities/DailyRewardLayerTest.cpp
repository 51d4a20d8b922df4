// The sign-in reward on the real bundle: which day is current and claimable in each kind, the covers of
// claimed days, the owned weapon turned into its parts, the weekly cycle moving on when it opens (with
// scripted draws of the next characters), the event week's days, and kinds without a current day.
#include "activities/DailyRewardLayer.h"

#include <gtest/gtest.h>

#include "activities/ActivityScreenTest.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/TextJoin.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/WeaponMgr.h"
#include "editor-support/armature/Armature.h"
#include "figures/GameArmtr.h"
#include "rewards/PopRewardLayer.h"
#include "ui/Button.h"
#include "ui/Text.h"

using namespace tessel;

namespace {

// Checks how the sign-in dialog picks its current day, what a claim pays and what reaches the save
// file. Kind 0 takes the day from the claimed flags, kind 1 from a stored weekly index and kind 2
// from the server day. Tests prepare the save record, create the dialog and, where saving matters,
// compare against a record read again through reopenSave(). Day indices in the code run from 0 to
// 6, while some comments and test names count days from 1.
class DailyRewardLayerTest : public ActivityScreenTest {
protected:
    void TearDown() override {
        // The manager is a singleton, so a weapon obtained in one test would still be owned in the
        // next if it were kept.
        WeaponMgr::destroyInstance();
        ActivityScreenTest::TearDown();
    }
    // Marks indices 0 to days - 1, so claimFirstDays(3) leaves index 3 as the first unclaimed day.
    // The flags are also written to the file, so a later reopenSave() still finds them.
    static void claimFirstDays(int days) {
        for (int d = 0; d < days; ++d) {
            UserData::getInstance()->current().dailyReward[d] = true;
        }
        UserData::getInstance()->saveAll(true);
    }
    // The day must be an index from 0 to kDays - 1; callers use the result without a null check.
    static ui::Button* dayButton(DailyRewardLayer* dialog, int day) {
        return findLayoutChild<ui::Button>(dialog->layout(), tessel::joinText("main_bg/bt_item_", day));
    }
};

TEST_F(DailyRewardLayerTest, TheFirstUnclaimedDayIsTheOnlyOneToClaimAndTheClaimIsSaved) {
    claimFirstDays(3);
    DailyRewardLayer* dialog = open(DailyRewardLayer::create(false));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->currentDay(), 3);
    for (int day = 0; day < DailyRewardLayer::kDays; ++day) {
        SCOPED_TRACE(day);
        EXPECT_EQ(dayButton(dialog, day)->isEnabled(), day == 3);
        EXPECT_EQ(findLayoutNode(dialog->layout(), tessel::joinText("main_bg/cover_item_", day))->isVisible(),
                  day < 3);
    }
    // Day 3's reward is one skill: its count is hidden; day 4's three items show theirs.
    EXPECT_FALSE(findLayoutNode(dayButton(dialog, 2), "item_bg/count")->isVisible());
    EXPECT_EQ(findLayoutChild<ui::Text>(dayButton(dialog, 3), "item_bg/count")->getString(), "/3");
    // A disabled day does nothing; the current one pops its reward and closes the dialog.
    tapNode(dialog->layout(), "main_bg/bt_item_4");
    EXPECT_NE(firstChildOf<DailyRewardLayer>(_scene), nullptr);
    tapNode(dialog->layout(), "main_bg/bt_item_3");
    EXPECT_EQ(firstChildOf<DailyRewardLayer>(_scene), nullptr);
    // The pop-up is a child of the scene and not of the dialog, so it stays when the dialog
    // closes.
    PopRewardLayer* popup = firstChildOf<PopRewardLayer>(_scene);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->rewards().size(), 1u);
    EXPECT_EQ(popup->rewards()[0].itemId, 1015);
    EXPECT_EQ(popup->rewards()[0].count, 3);
    // The pop-up is still open at this point, so the claim must have been saved by the tap itself
    // and not by closing the pop-up.
    UserData* save = reopenSave();
    EXPECT_TRUE(save->current().dailyReward[3]);
    EXPECT_FALSE(save->current().dailyReward[4]);
}

TEST_F(DailyRewardLayerTest, AnOwnedWeaponOnTheSeventhDayComesAsTwentyOfItsParts) {
    claimFirstDays(6);
    WeaponMgr::getInstance()->obtainWeapon(536);
    // Read after the weapon is obtained, so the later difference holds only what the claim adds.
    // Weapon 536 has its parts counted at index 36, and the matching part item is 1536.
    const int32_t partsBefore = UserData::getInstance()->current().weaponPartsNum[36];
    DailyRewardLayer* dialog = open(DailyRewardLayer::create(false));
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->currentDay(), 6);
    EXPECT_EQ(dialog->claimedReward().itemId, 1536);
    EXPECT_EQ(dialog->claimedReward().count, 20);
    tapNode(dialog->layout(), "main_bg/bt_item_6");
    EXPECT_EQ(firstChildOf<DailyRewardLayer>(_scene), nullptr);
    EXPECT_EQ(reopenSave()->current().weaponPartsNum[36], partsBefore + 20);
}

TEST_F(DailyRewardLayerTest, TheWeeklyCycleAtItsLastDayMovesOnAndDrawsTheNextCharacters) {
    // This reference points into the current save data, so it must not be used once reopenSave()
    // has dropped that data.
    SaveRecord& save = UserData::getInstance()->current();
    save.weekRepeatRewardIdx = 6;
    save.weekWeaponParts[0] = 1;
    save.weekWeaponParts[1] = 2;
    save.weekWeaponParts[2] = 3;
    UserData::getInstance()->saveAll(true);
    // Three scripted draws fill the three character slots in order, which is why the save later
    // holds 4, 0 and 2.
    scriptRandomInts({4, 0, 2});
    DailyRewardLayer* dialog = open(DailyRewardLayer::create(true));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->kind(), 1);
    EXPECT_EQ(dialog->currentDay(), 6);
    EXPECT_TRUE(dayButton(dialog, 6)->isEnabled());
    for (int day = 0; day < 6; ++day) {
        EXPECT_TRUE(
            findLayoutNode(dialog->layout(), tessel::joinText("main_bg/cover_item_", day))->isVisible());
    }
    // The open dialog keeps the old character of day 7: 1508 + 10 x 3.
    EXPECT_EQ(dialog->claimedReward().itemId, 1538);
    EXPECT_EQ(dialog->claimedReward().count, 10);
    // Nothing has been tapped, so the index going from 6 back to 0 and the new characters were
    // saved by opening the dialog alone.
    UserData* reread = reopenSave();
    EXPECT_EQ(reread->current().weekRepeatRewardIdx, 0);
    EXPECT_EQ(reread->current().weekWeaponParts[0], 4);
    EXPECT_EQ(reread->current().weekWeaponParts[1], 0);
    EXPECT_EQ(reread->current().weekWeaponParts[2], 2);
}

TEST_F(DailyRewardLayerTest, TheEventWeekFollowsTheServerDay) {
    struct Case {
        int serverDay, day;
    };
    // The day index is the server day minus 111, so 114 gives 3; the first and last cases are the
    // two ends of the week.
    for (const Case& c : {Case{111, 0}, Case{114, 3}, Case{117, 6}}) {
        SCOPED_TRACE(c.serverDay);
        DailyRewardLayer* dialog = DailyRewardLayer::createWithDay(2, c.serverDay);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->currentDay(), c.day);
        EXPECT_EQ(dialog->claimedReward().itemId, DailyRewardLayer::rewardTable(2)[size_t(c.day)].itemId);
        for (int day = 0; day < DailyRewardLayer::kDays; ++day) {
            EXPECT_EQ(dayButton(dialog, day)->isEnabled(), day == c.day);
        }
    }
}

TEST_F(DailyRewardLayerTest, ADamagedPartCharacterIsDrawnAgainAndTheDialogDimsWhatIsBelow) {
    LayerColor* white = LayerColor::createWithColor(ColorRGBA(255, 255, 255, 255));
    _scene->addChild(white);
    int touchesBelow = 0;
    auto* below = EventListenerTouchOneByOne::create();
    below->onTouchBegan = [&touchesBelow](Touch*, Event*) {
        ++touchesBelow;
        // Returning true claims the touch, so the counter goes up once for each tap that gets
        // through to the white layer.
        return true;
    };
    white->getEventDispatcher()->addEventListenerWithSceneGraphPriority(below, white);
    SaveRecord& save = UserData::getInstance()->current();
    save.weekRepeatRewardIdx = 1;
    // 9 and -7 are out of range and 2 is valid. Only two draws are scripted: slot 0 becomes 3,
    // slot 1 becomes 1, and slot 2 keeps its 2.
    save.weekWeaponParts[0] = 9;
    save.weekWeaponParts[1] = -7;
    save.weekWeaponParts[2] = 2;
    scriptRandomInts({3, 1});
    DailyRewardLayer* dialog = open(DailyRewardLayer::create(true));
    ASSERT_NE(dialog, nullptr);
    // Day index 1 uses the character in slot 0, now 3, at ten items per character: 1503 + 10 x 3 =
    // 1533. The stored 9 would have given 1593.
    EXPECT_EQ(dialog->claimedReward().itemId, 1503 + 30) << "day 2 with the character drawn again";
    const SaveRecord& reread = reopenSave()->current();
    EXPECT_EQ(reread.weekWeaponParts[0], 3);
    EXPECT_EQ(reread.weekWeaponParts[1], 1);
    EXPECT_EQ(reread.weekWeaponParts[2], 2);
    // The corner outside the panel is the white layer dimmed, and a touch there reaches nothing below.
    const uint32_t corner = pixelAt(8, 8);
    // The top byte of the pixel is near 255 on bare white, so a value under 120 means that the
    // dialog darkens the area outside its panel too.
    EXPECT_LT(corner >> 24, 120u);
    tap(8, 8);
    EXPECT_EQ(touchesBelow, 0);
    // With the dialog gone the same tap is counted, which proves that the listener works and that
    // the earlier zero came from the dialog.
    dialog->removeFromParentAndCleanup(true);
    step();
    EXPECT_GT(pixelAt(8, 8) >> 24, 240u);
    tap(8, 8);
    EXPECT_EQ(touchesBelow, 1);
}

TEST_F(DailyRewardLayerTest, TheSeventhDayShowsItsExtras) {
    DailyRewardLayer* firstWeek = open(DailyRewardLayer::create(false));
    ASSERT_NE(firstWeek, nullptr);
    ui::Button* seventh = dayButton(firstWeek, 6);
    EXPECT_NE(firstChildOf<GameArmtr>(seventh), nullptr) << "the character's figure";
    EXPECT_NE(firstChildOf<mosaic::Armature>(seventh), nullptr) << "the gift pack";
    EXPECT_TRUE(findLayoutNode(seventh, "item_name")->isVisible());
    firstWeek->removeFromParentAndCleanup(true);

    // Server day 113 makes index 2 current, so the look of the seventh day is checked here while
    // it is not the day to claim.
    DailyRewardLayer* festival = open(DailyRewardLayer::createWithDay(2, 113));
    ASSERT_NE(festival, nullptr);
    seventh = dayButton(festival, 6);
    EXPECT_FALSE(findLayoutNode(seventh, "item_name")->isVisible());
    ItemInfo prize;
    ASSERT_TRUE(ParamMgr::getInstance()->getItemInfo(1548, prize));
    // The layout's own name text is hidden on this day, so the prize's name is looked for among
    // all direct children of the button.
    bool named = false;
    for (Node* child : seventh->getChildren()) {
        if (auto* text = dynamic_cast<ui::Text*>(child); text && text->getString() == prize.name) {
            named = true;
        }
    }
    EXPECT_TRUE(named) << "the prize's name in its own text";
    // The other days of the festival name their items.
    ItemInfo first;
    ASSERT_TRUE(ParamMgr::getInstance()->getItemInfo(1532, first));
    EXPECT_EQ(findLayoutChild<ui::Text>(dayButton(festival, 0), "item_name")->getString(), first.name);
}

TEST_F(DailyRewardLayerTest, AKindWithoutACurrentDayIsNotCreated) {
    // 110 and 118 lie one day outside the week of 111 to 117 on either side, and 3 is not a kind
    // that can be created.
    EXPECT_EQ(DailyRewardLayer::createWithDay(2, 110), nullptr);
    EXPECT_EQ(DailyRewardLayer::createWithDay(2, 118), nullptr);
    EXPECT_EQ(DailyRewardLayer::createWithDay(3, 0), nullptr);
    // With all seven flags set there is no unclaimed day left, so the first week's dialog has
    // nothing to offer and is not made.
    claimFirstDays(7);
    EXPECT_EQ(DailyRewardLayer::create(false), nullptr);
    // A damaged weekly index reads as day 1 rather than past the table.
    UserData::getInstance()->current().weekRepeatRewardIdx = 40;
    DailyRewardLayer* weekly = DailyRewardLayer::create(true);
    ASSERT_NE(weekly, nullptr);
    EXPECT_EQ(weekly->currentDay(), 0);
}

} // namespace
