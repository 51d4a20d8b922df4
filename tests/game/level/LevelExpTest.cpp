// The experience panels after a won fight, on the bundle's level tables and a save in the test's folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/TextJoin.h"
#include "board/BoardScreenFixture.h"
#include "data/ParamMgr.h"
#include "data/ParamRecords.h"
#include "data/UserData.h"
#include "editor-support/armature/Armature.h"
#include "fight/Player.h"
#include "ground/GameSingleton.h"
#include "level/GameLayer.h"
#include "ui/LoadingBar.h"
#include "ui/TextAtlas.h"

namespace {

// Panels are addressed by colour but the save by role, and roleOf translates between the two. A
// test can therefore drive a panel by its colour and check what the save received for that role.
class LevelExp : public BoardScreenTest {
protected:
    void SetUp() override {
        BoardScreenTest::SetUp();
        // needOf and hpOf read the level tables, so these have to be loaded before any test asks
        // for an expected value.
        ASSERT_TRUE(ParamMgr::getInstance()->loadPlayerAttrs());
        tessel::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/mainui.plist");
        level = GameLayer::create();
        ASSERT_NE(level, nullptr);
        scene->addChild(level);
        // roleOf goes through the player, so a missing one has to stop the test here.
        ASSERT_NE(Player::getInstance(), nullptr);
    }

    int roleOf(int colour) const { return Player::getInstance()->getRoleIdByEle(colour); }
    // nextExp is the experience needed to leave the given level. The parameter hides the member of
    // the same name, here and in setLevel and hpOf.
    int needOf(int colour, int level) const {
        return ParamMgr::getInstance()->getPlayerLvAttr(roleOf(colour), level)->nextExp;
    }
    void setLevel(int colour, int level) { UserData::getInstance()->setPlayerLv(roleOf(colour), level); }
    // The panel must exist when this is called: getExpPanel gives null once the panels are
    // removed, and the result is used unchecked.
    tessel::ui::LoadingBar* bar(int colour) const {
        return dynamic_cast<tessel::ui::LoadingBar*>(level->getExpPanel(colour)->getChildByName("bar"));
    }
    std::string shownNeed(int colour) const {
        return dynamic_cast<tessel::ui::TextAtlas*>(level->getExpPanel(colour)->getChildByName("expnum"))
            ->getString();
    }
    /// The level-up figures playing on the screen now.
    int levelUps() const {
        return int(
            std::count_if(level->getChildren().begin(), level->getChildren().end(), [](tessel::Node* child) {
                return dynamic_cast<mosaic::Armature*>(child) != nullptr;
            }));
    }
    /// The hit-point gain shown over a panel now: the highest of the gain icons above it.
    std::string hpGainOver(int colour) const {
        const tessel::Node* panel = level->getExpPanel(colour);
        tessel::Node* highest = nullptr;
        for (tessel::Node* child : level->getChildren()) {
            // A gain icon is known by its place, exactly 45 to the left of its panel: for colour 1
            // the panel is at 2 * 150 + 90 = 390 and its icons at 345. The match is exact, so
            // moving the icons means changing this number too.
            if (dynamic_cast<tessel::Sprite*>(child) &&
                child->getPositionX() == panel->getPositionX() - 45.0f &&
                (!highest || child->getPositionY() > highest->getPositionY())) {
                highest = child;
            }
        }
        // No icon, or one without a label, gives an empty text, which the test of three levels
        // expects after its last bar.
        if (!highest || highest->getChildren().empty()) {
            return "";
        }
        auto* label = dynamic_cast<tessel::ui::TextAtlas*>(highest->getChildren().at(0));
        return label ? label->getString() : "";
    }
    int hpOf(int colour, int level) const {
        return ParamMgr::getInstance()->getPlayerLvAttr(roleOf(colour), level)->hp;
    }

    GameLayer* level = nullptr;
};

TEST_F(LevelExp, PanelsStandRightToLeftByColourShowingTheNeedLeft) {
    setLevel(0, 3);
    UserData::getInstance()->addPlayerExp(roleOf(0), 10);
    level->initExpPanels();
    // The x runs from 540 for colour 0 down to 90 for colour 3.
    for (int colour = 0; colour < 4; ++colour) {
        ASSERT_NE(level->getExpPanel(colour), nullptr);
        EXPECT_EQ(level->getExpPanel(colour)->getPosition(),
                  (tessel::Vec2{float(3 - colour) * 150.0f + 90.0f, 660.0f}));
    }
    // The label shows what is still missing, the need less 10, while the bar shows the share
    // already earned.
    EXPECT_EQ(shownNeed(0), std::to_string(needOf(0, 3) - 10));
    EXPECT_FLOAT_EQ(bar(0)->getPercent(), 10.0f * 100.0f / float(needOf(0, 3)));
    level->hideExpAdd();
    EXPECT_EQ(level->getExpPanel(0)->getChildByName("expadd"), nullptr);
    level->removeExpPanels();
    EXPECT_EQ(level->getExpPanel(0), nullptr);
}

TEST_F(LevelExp, TheTopLevelHidesItsPanelButTakesTheExperienceAndReachingItFillsTheBar) {
    // Colour 0 stands at the top level and colour 1 one below it. Both levels are set before the
    // panels that show them are used.
    setLevel(0, 49);
    const int before = UserData::getInstance()->getPlayerExp(roleOf(0));
    setLevel(1, 48);
    level->initExpPanels();
    level->showUpdateAni(0, 100.0f);
    EXPECT_FALSE(level->getExpPanel(0)->isVisible());
    EXPECT_EQ(UserData::getInstance()->getPlayerExp(roleOf(0)), before + 100);

    // Level 48 to 49, whose need is 0: a full last bar, no division by zero.
    level->showUpdateAni(1, float(needOf(1, 48) + 50));
    // One bar from empty takes 4 s, so this is just past the level-up.
    stepSeconds(4.2f);
    EXPECT_EQ(UserData::getInstance()->getPlayerLv(roleOf(1)), 49);
    EXPECT_FLOAT_EQ(bar(1)->getPercent(), 100.0f);
    EXPECT_FALSE(level->isExpAnimating());
}

TEST_F(LevelExp, ExactlyTheNeedIsOneLevelUpWithAnEmptyLastBar) {
    setLevel(1, 3);
    level->initExpPanels();
    // The boundary case: an amount equal to the need must already give the level, with nothing
    // left over for the next bar.
    level->showUpdateAni(1, float(needOf(1, 3)));
    EXPECT_EQ(UserData::getInstance()->getPlayerLv(roleOf(1)), 4) << "given at once";
    EXPECT_TRUE(level->isExpAnimating());
    // The save has changed already and the panel only replays it: 2 of 4 s is half a bar, and 2.1
    // s more pass its end.
    stepSeconds(2.0f);
    EXPECT_NEAR(bar(1)->getPercent(), 50.0f, 3.0f) << "a full bar takes 4 s";
    EXPECT_EQ(levelUps(), 0);
    stepSeconds(2.1f);
    EXPECT_EQ(levelUps(), 1);
    EXPECT_EQ(hpGainOver(1), tessel::joinText("/", hpOf(1, 4) - hpOf(1, 3)));
    EXPECT_FLOAT_EQ(bar(1)->getPercent(), 0.0f);
    EXPECT_EQ(shownNeed(1), std::to_string(needOf(1, 4))) << "the whole need of the new level";
    EXPECT_FALSE(level->isExpAnimating());
}

TEST_F(LevelExp, ThreeLevelsShowTheGainsOfEachLevelInTurnAndAreSaved) {
    setLevel(2, 5);
    // Three whole needs and half of the fourth lead from level 5 to 8 with the bar half full. The
    // halving is in whole numbers, hence the tolerance below.
    const int gain = needOf(2, 5) + needOf(2, 6) + needOf(2, 7) + needOf(2, 8) / 2;
    // One amount per colour. No initExpPanels comes before it, so this call provides the panels
    // itself.
    level->showExpGain(0, 0, gain, 0);
    std::vector<std::string> gains;
    for (int block = 0; block < 4; ++block) {
        // Each block is one full bar. The extra 0.05 s of the first puts the readings just after
        // the level-ups, at 4.05, 8.05 and 12.05 s. The last, at 16.05 s, follows a bar that
        // gained no level, so no icon is left.
        stepSeconds(block == 0 ? 4.05f : 4.0f);
        gains.push_back(hpGainOver(2));
    }
    const std::vector<std::string> expected = {tessel::joinText("/", hpOf(2, 6) - hpOf(2, 5)),
                                               tessel::joinText("/", hpOf(2, 7) - hpOf(2, 6)),
                                               tessel::joinText("/", hpOf(2, 8) - hpOf(2, 7)), ""};
    EXPECT_EQ(gains, expected);
    EXPECT_NEAR(bar(2)->getPercent(), 50.0f, 1.0f);
    auto* added = dynamic_cast<tessel::ui::TextAtlas*>(level->getExpPanel(2)->getChildByName("expadd"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->getString(), tessel::joinText("/", gain));

    // The role is looked up while the player is still there. The level then leaves the scene
    // before the singletons it works with are reset, and the new UserData has to take the levels
    // from the save.
    const int role = roleOf(2);
    scene->removeAllChildren();
    step();
    GameSingletons::resetAll();
    UserData::destroyInstance();
    EXPECT_EQ(UserData::getInstance()->getPlayerLv(role), 8) << "the levels were saved";
}

TEST_F(LevelExp, ExperienceTheSettlementGrantedIsOnlyShownByTheHandOutFromWhereItStarted) {
    setLevel(1, 3);
    const int role = roleOf(1);
    const int32_t start = UserData::getInstance()->getPlayerExp(role);
    // Enough for one level with 10 left over, so a second grant of the same amount would show in
    // the save.
    const int gain = needOf(1, 3) + 10;
    // The settlement gives it with the rest of the fight's outcome, before the result shows.
    level->grantTeamExp({0, gain, 0, 0});
    EXPECT_EQ(UserData::getInstance()->getPlayerLv(role), 4);
    EXPECT_EQ(UserData::getInstance()->getPlayerExp(role), start + 10);
    // The hand-out two seconds on: the panel rises from the level and experience it had, and nothing
    // is given twice.
    level->showExpGain(0, gain, 0, 0);
    EXPECT_EQ(UserData::getInstance()->getPlayerLv(role), 4);
    EXPECT_EQ(UserData::getInstance()->getPlayerExp(role), start + 10);
    EXPECT_TRUE(level->isExpAnimating());
    // Long enough for one full bar of 4 s, so the level-up granted earlier has been replayed.
    stepSeconds(4.2f);
    EXPECT_EQ(levelUps(), 1) << "the level-up is shown";
    auto* added = dynamic_cast<tessel::ui::TextAtlas*>(level->getExpPanel(1)->getChildByName("expadd"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->getString(), tessel::joinText("/", gain));
    // A later hand-out of its own (no settlement before it) gives as it always did.
    level->showUpdateAni(1, 5.0f);
    // start + 10 + 5: the hand-out before used up the granted amount, so these 5 are really given
    // and not taken as already paid.
    EXPECT_EQ(UserData::getInstance()->getPlayerExp(role), start + 15);
}

} // namespace
