// The level screen's HUD on the headless surface: the counted dark overlay and the bars' numbers.
#include <gtest/gtest.h>

#include <string>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "board/BoardScreenFixture.h"
#include "level/GameLayer.h"
#include "ui/LoadingBar.h"
#include "ui/TextAtlas.h"

namespace {

using LevelHud = BoardScreenTest;

TEST_F(LevelHud, TheOverlayIsCountedFadingInOnTheFirstTakeAndOutOnTheLastReturn) {
    GameLayer* level = GameLayer::create();
    ASSERT_NE(level, nullptr);
    scene->addChild(level);
    tessel::LayerColor* overlay = level->getOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(overlay->getContentSize().width, 3840.0f);
    EXPECT_EQ(overlay->getContentSize().height, 2.0f * kHeight);

    level->setOverlay(0);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->getOpacity(), 0);
    level->setOverlay(0);
    EXPECT_EQ(level->getOverlayCount(), 2);
    stepSeconds(0.35f);
    EXPECT_EQ(overlay->getOpacity(), 180) << "the second take does not restart the fade";

    level->setOverlay(1);
    stepSeconds(0.4f);
    EXPECT_TRUE(overlay->isVisible()) << "one request is still out";
    EXPECT_EQ(overlay->getOpacity(), 180);
    level->setOverlay(1);
    EXPECT_EQ(level->getOverlayCount(), 0);
    stepSeconds(0.15f);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_LT(overlay->getOpacity(), 180);
    stepSeconds(0.25f);
    EXPECT_FALSE(overlay->isVisible());

    // A return with nothing taken changes nothing; the next take fades in again from 0.
    level->setOverlay(1);
    EXPECT_EQ(level->getOverlayCount(), 0);
    EXPECT_FALSE(overlay->isVisible());
    level->setOverlay(0);
    EXPECT_EQ(level->getOverlayCount(), 1);
    EXPECT_EQ(overlay->getOpacity(), 0);
}

TEST_F(LevelHud, BarNumbersTruncateButShowAFractionAboveZeroAsOne) {
    struct Row {
        float value;
        int shown;
    };
    for (const Row& row : {Row{0.4f, 1}, Row{0.0f, 0}, Row{0.999f, 1}, Row{1.0f, 1}, Row{57.9f, 57}}) {
        EXPECT_EQ(GameLayer::shownNumber(row.value), row.shown) << row.value;
    }
    GameLayer* level = GameLayer::create();
    ASSERT_NE(level, nullptr);
    scene->addChild(level);
    level->setHp(0.4f, 1.0f);
    level->setDef(0.5f, 1.0f, 10.0f);
    EXPECT_EQ(level->getShownHp(), 1);
    EXPECT_EQ(level->getShownDef(), 1);
    level->setHp(0.0f, 0.0f);
    EXPECT_EQ(level->getShownHp(), 0);
}

} // namespace

namespace {

class LevelBars : public BoardScreenTest {
protected:
    void SetUp() override {
        BoardScreenTest::SetUp();
        level = GameLayer::create();
        ASSERT_NE(level, nullptr);
        scene->addChild(level);
        ASSERT_NE(level->getBottomLayer(), nullptr);
        hpLabel = dynamic_cast<tessel::ui::TextAtlas*>(level->getBottomLayer()->getChildByName("lbl_hp"));
        hpBar = dynamic_cast<tessel::ui::LoadingBar*>(level->getBottomLayer()->getChildByName("bar_hp"));
        defIcon = level->getBottomLayer()->getChildByName("bar_icon_def_12");
        ASSERT_NE(hpLabel, nullptr);
        ASSERT_NE(hpBar, nullptr);
        ASSERT_NE(defIcon, nullptr);
    }
    GameLayer* level = nullptr;
    tessel::ui::TextAtlas* hpLabel = nullptr;
    tessel::ui::LoadingBar* hpBar = nullptr;
    tessel::Node* defIcon = nullptr;
};

TEST_F(LevelBars, TheHitPointBarCountsToItsValueAndAFullBarJumps) {
    EXPECT_EQ(hpBar->getPercent(), 100.0f);
    EXPECT_FLOAT_EQ(hpLabel->getScale(), 0.85f);
    level->setHp(300.0f, 100.0f);
    step();
    EXPECT_EQ(hpLabel->getString(), "300") << "a full bar shows its number at once";
    level->setHp(100.0f, 50.0f);
    step(6);
    const int midway = std::stoi(hpLabel->getString());
    EXPECT_LT(midway, 300);
    EXPECT_GT(midway, 100) << "counts down over 0.25 s";
    EXPECT_GT(hpBar->getPercent(), 50.0f);
    stepSeconds(0.3f);
    EXPECT_EQ(hpLabel->getString(), "100");
    EXPECT_FLOAT_EQ(hpBar->getPercent(), 50.0f);
    level->setHp(0.4f, 1.0f);
    stepSeconds(0.3f);
    EXPECT_EQ(hpLabel->getString(), "1");
}

TEST_F(LevelBars, AnEmptyShieldGreysItsIcon) {
    level->setDef(0.0f, 0.0f, 10.0f);
    EXPECT_EQ(defIcon->getColor(), (tessel::ColorRGB{166, 166, 166}));
    level->setDef(0.5f, 5.0f, 10.0f);
    EXPECT_EQ(defIcon->getColor(), (tessel::ColorRGB{255, 255, 255}));
    EXPECT_EQ(level->getShownDef(), 1);
}

TEST_F(LevelBars, TheBarsSlideInAndAreDrawnWhereTheLayoutPutsThem) {
    level->setHp(100.0f, 100.0f);
    level->setDef(100.0f, 100.0f, 100.0f);
    step();
    EXPECT_LT(level->getBottomLayer()->getPositionX(), -150.0f) << "the bar comes in from the left";
    EXPECT_GT(level->getItemHolder()->getPositionX(), 150.0f) << "the item row from the right";
    stepSeconds(0.55f);
    EXPECT_EQ(level->getBottomLayer()->getPosition(), tessel::Vec2::ZERO);
    EXPECT_EQ(level->getItemHolder()->getPosition(), tessel::Vec2::ZERO);
    // The hit-point bar's red at its middle, the shield bar's blue below it.
    EXPECT_TRUE(colourNear(pixelAt({190.0f, 626.0f - 8.0f}), rgb(220, 50, 60), 40));
    EXPECT_TRUE(colourNear(pixelAt({120.0f, 590.0f}), rgb(70, 140, 230), 40));
}

} // namespace

namespace {

TEST_F(LevelBars, TheBossBarShowsFullFollowsHitsHidesAtZeroAndStaysOutOfDungeons) {
    tessel::ui::LoadingBar* boss = level->getBossBar();
    ASSERT_NE(boss, nullptr);
    ASSERT_NE(level->getBossBarBg(), nullptr);
    EXPECT_FALSE(boss->isVisible());
    level->setBossHp(500.0f, 100.0f);
    EXPECT_TRUE(boss->isVisible());
    EXPECT_TRUE(level->getBossBarBg()->isVisible());
    EXPECT_EQ(boss->getPercent(), 100.0f);
    level->setBossHp(250.0f, 50.0f);
    stepSeconds(0.3f);
    EXPECT_FLOAT_EQ(boss->getPercent(), 50.0f);
    level->setBossHp(0.0f, 0.0f);
    EXPECT_FALSE(boss->isVisible());
    EXPECT_FALSE(level->getBossBarBg()->isVisible());

    level->setFightMode(3);
    level->setBossHp(500.0f, 100.0f);
    EXPECT_FALSE(boss->isVisible()) << "a dungeon fight has no boss bar";
}

TEST_F(LevelBars, AnIconPulsesAndComesBack) {
    level->pulseBarIcon(1);
    stepSeconds(0.2f);
    EXPECT_NEAR(defIcon->getScale(), 1.4f, 0.05f);
    stepSeconds(0.25f);
    EXPECT_FLOAT_EQ(defIcon->getScale(), 1.0f);
    level->pulseBarIcon(5); // not a bar: nothing
    level->setBottomLayerVisible(false);
    EXPECT_FALSE(level->getBottomLayer()->isVisible());
}

} // namespace
