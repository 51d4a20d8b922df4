// The level screen's HUD on the headless surface: the counted dark overlay and the bars' numbers.
#include <gtest/gtest.h>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "board/BoardScreenFixture.h"
#include "level/GameLayer.h"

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
    EXPECT_EQ(level->getShownHp(), -1);
    EXPECT_EQ(level->getShownDef(), -1);
    level->setHp(0.4f, 1.0f);
    level->setDef(0.5f, 1.0f, 10.0f);
    EXPECT_EQ(level->getShownHp(), 1);
    EXPECT_EQ(level->getShownDef(), 1);
    level->setHp(0.0f, 0.0f);
    EXPECT_EQ(level->getShownHp(), 0);
}

} // namespace
