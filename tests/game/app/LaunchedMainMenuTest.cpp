// What the main menu and the rewards ask of each other in the running game on the real bundle: the
// rank reward's pop-up with its last-rank line, the boss hint's speech of a party character, the daily
// red point once a reward can be claimed and the weapon page once parts are granted.
#include <gtest/gtest.h>

#include <string>

#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "app/AppDelegate.h"
#include "app/LaunchedGameTest.h"
#include "data/UserData.h"
#include "fight/Player.h"
#include "fight/Role.h"
#include "mainmenu/MainLayer.h"
#include "mainmenu/StandInMenu.h"
#include "pages/EquipLayer.h"
#include "rewards/DayActivityMgr.h"
#include "rewards/PopRewardLayer.h"
#include "rewards/Rewards.h"
#include "ui/Text.h"
#include "widgets/QxPageView.h"

using namespace tessel;

namespace {

class LaunchedMainMenuTest : public LaunchedGameTest {
protected:
    // Compares the frame each direct child shows with the cached frame of that name. Grandchildren
    // are not searched, and a name missing from the cache gives false.
    static bool hasFrameChild(Node* parent, const std::string& frameName) {
        SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
        for (Node* child : parent->getChildren()) {
            auto* sprite = dynamic_cast<Sprite*>(child);
            if (frame && sprite && sprite->isFrameDisplayed(frame)) {
                return true;
            }
        }
        return false;
    }
    // Depth-first search that tests the node itself before its children. A page of another
    // character does not end the search, and the node passed in must not be null.
    static EquipLayer* weaponPageOf(Node* node, int character) {
        if (auto* page = dynamic_cast<EquipLayer*>(node); page && page->getCharacter() == character) {
            return page;
        }
        for (Node* child : node->getChildren()) {
            if (EquipLayer* page = weaponPageOf(child, character)) {
                return page;
            }
        }
        return nullptr;
    }
};

TEST_F(LaunchedMainMenuTest, ARankRewardsPopUpShowsTheLastRankOverItsList) {
    AppDelegate app;
    MainLayer* menu = launchToMenu(app);
    ASSERT_NE(menu, nullptr);
    RewardList rewards;
    rollRankRewards(3, rewards);
    ASSERT_FALSE(rewards.empty()) << "a top-three place rolls the best box's rewards";
    auto* popup = dynamic_cast<PopRewardLayer*>(MainLayer::makeRankRewardPopup(rewards, 3));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->titleMode(), 1);
    EXPECT_EQ(popup->rewards().size(), rewards.size());
    EXPECT_TRUE(hasFrameChild(popup, "rank_last_rank.png"));
}

TEST_F(LaunchedMainMenuTest, TheBossHintLetsTheThirdCharacterSpeakForThreeSeconds) {
    AppDelegate app;
    // Both values are set before the tap on the start scene, so they are in place by the time the
    // menu is built.
    MainLayer* menu = launchToMenu(app, [] {
        UserData* data = UserData::getInstance();
        data->current().isPassBoss[10] = 1;
        data->setIntItem("key_pop_bossguide", 1);
    });
    ASSERT_NE(menu, nullptr);
    // Roles count from 0, so index 2 is the third character.
    Role* speaker = Player::getInstance() ? Player::getInstance()->getRole(2) : nullptr;
    ASSERT_NE(speaker, nullptr);
    menu->leaveStory(false);
    ASSERT_TRUE(stepUntil([speaker] { return speaker->hasDialog(); }, 200)) << "after 2.5 s";
    EXPECT_EQ(speaker->getDialogText(), "guide_pop_boss");
    // The fallback of -1 differs from the expected 0, so a missing key cannot pass for a spent
    // hint.
    EXPECT_EQ(UserData::getInstance()->getIntItem("key_pop_bossguide", -1), 0) << "once a day";
    // At 60 frames a second the three seconds are 180 frames: the speech must still show after 170
    // and be gone after 190.
    step(170);
    EXPECT_TRUE(speaker->hasDialog());
    step(20);
    EXPECT_FALSE(speaker->hasDialog());
}

TEST_F(LaunchedMainMenuTest, TheDailyRedPointAndTheWeaponPageFollowWhatTheRewardsGrant) {
    AppDelegate app;
    MainLayer* menu = launchToMenu(app);
    ASSERT_NE(menu, nullptr);
    Node* point = menu->getSideMenuLeft()->getChildren().at(0)->getChildByName("dayredpoint");
    ASSERT_NE(point, nullptr);
    DayActivityMgr* days = DayActivityMgr::getInstance();
    // Fills one kind of progress at a time and stops once reward 0 reaches state 1, so the red
    // point is checked as hidden before every addition. If the kinds run out first, the assertion
    // after the loop fails.
    for (int kind = 0; kind < DayActivityMgr::kKindCount && days->getRewardState(0) != 1; ++kind) {
        EXPECT_FALSE(point->isVisible());
        days->addProgress(kind, 100, false);
    }
    ASSERT_EQ(days->getRewardState(0), 1);
    EXPECT_TRUE(point->isVisible()) << "the first daily reward can be claimed";

    // Parts of the second character's third weapon show on that character's weapon page at once.
    EquipLayer* page = weaponPageOf(menu->getWeaponPageView(), 1);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->getPartsLabel(2), nullptr);
    // Weapon 12 is the one whose parts label sits at index 2 on the page of character 1. The count
    // is taken first so the checks hold whatever the save already has.
    const int before = EquipLayer::partsOf(12);
    giveRewardItem(1500 + 12, 7, 0, false);
    ASSERT_EQ(EquipLayer::partsOf(12), before + 7);
    // Searching backwards from position 0 makes this a prefix test. With no parts before, the
    // label must start with "7/"; the slash keeps a count such as 70 from matching.
    EXPECT_EQ(page->getPartsLabel(2)->getString().rfind(std::to_string(before + 7) + "/", 0), 0u)
        << page->getPartsLabel(2)->getString();
}

} // namespace
