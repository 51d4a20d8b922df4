// The level screen's HUD on the headless surface: the counted dark overlay, the bars' numbers, the bars
// raised on a tall screen, and a bottom-bar layout that lacks its nodes or cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/TextJoin.h"
#include "board/BoardScreenFixture.h"
#include "level/GameLayer.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "support/LytFileBuilder.h"
#include "support/TempFolder.h"
#include "ui/ListView.h"
#include "ui/LoadingBar.h"
#include "ui/TextAtlas.h"

namespace {

using LevelHud = BoardScreenTest;

// The overlay works as a reference count: 0 takes it and 1 returns it, and a fade starts only when
// the count leaves 0 or comes back to it. Traced here: two takes give 2, the first return gives 1
// with the opacity still 180, and the second gives 0 and starts the fade out.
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
    // The overlay is visible at once but still fully transparent, since the fade needs frames to
    // pass.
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
    // The first wait ends inside the fade out and the second after it. The overlay must stay
    // visible while it fades and be hidden only at the end.
    stepSeconds(0.15f);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_LT(overlay->getOpacity(), 180);
    stepSeconds(0.25f);
    EXPECT_FALSE(overlay->isVisible());

    // A return with nothing taken changes nothing; the next take fades in again from 0.
    level->setOverlay(1);
    // The count stops at 0. If it fell to -1, the next take would only bring it back to 0 and the
    // overlay would not show.
    EXPECT_EQ(level->getOverlayCount(), 0);
    EXPECT_FALSE(overlay->isVisible());
    level->setOverlay(0);
    EXPECT_EQ(level->getOverlayCount(), 1);
    EXPECT_EQ(overlay->getOpacity(), 0);
}

TEST_F(LevelHud, OnATallScreenTheBarsRiseAndTheirSlideInEndsRaised) {
    tessel::GLView* view = tessel::Director::getInstance()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    // A 640 x 1386 screen: visible top over right is above 1.8125, so the HUD rises by 1386 - 1160.
    struct Restore {
        tessel::GLView* view;
        // The view belongs to the director and outlives this test. Restoring it in a destructor
        // also covers an ASSERT that leaves the test early.
        ~Restore() {
            view->setDesignResolutionSize(float(kWidth), float(kHeight),
                                          tessel::ResolutionPolicy::FIXED_WIDTH);
        }
    } restore{view};
    // Set before the level is made, because the raised heights are expected straight after create,
    // with no frame run. 1386 / 640 is about 2.17, above the limit, which gives the rise of 226.
    view->setDesignResolutionSize(640.0f, 1386.0f, tessel::ResolutionPolicy::CONTAIN);
    GameLayer* level = GameLayer::create();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->getBottomLayer(), nullptr);
    EXPECT_EQ(level->getBottomLayer()->getPositionY(), 226.0f);
    EXPECT_EQ(level->getItemHolder()->getPositionY(), 226.0f);
    // The story list's 236 is the same rise of 226 plus 10.
    EXPECT_EQ(level->getStoryList()->getPosition(), (tessel::Vec2{20.0f, 236.0f}));
    scene->addChild(level);
    step();
    // The slide may change x only. If it ended at a fixed y of 0, it would pull the raised bar
    // down again.
    EXPECT_LT(level->getBottomLayer()->getPositionX(), -150.0f);
    EXPECT_EQ(level->getBottomLayer()->getPositionY(), 226.0f) << "slides in at its height";
    stepSeconds(0.55f);
    EXPECT_EQ(level->getBottomLayer()->getPosition(), (tessel::Vec2{0.0f, 226.0f}));
    EXPECT_EQ(level->getItemHolder()->getPosition(), (tessel::Vec2{0.0f, 226.0f}));
}

TEST_F(LevelHud, ABottomBarLayoutLackingItsNodesOrUnreadableIsLoggedAndTheHudGoesOnWithoutThem) {
    tessel::test::TempFolder folder{"bottom-bar"};
    ASSERT_FALSE(folder.path().empty());
    // An ofstream does not create missing folders, so the one for the layout has to exist before
    // the rows write into it.
    std::filesystem::create_directories(folder.path() / "lyt");
    // The temporary folder is searched first, so its bottom-bar layout hides the bundle's, while
    // files it lacks still come from the bundle.
    tessel::FileUtils::getInstance()->setSearchPaths({folder.path().string() + "/", TESSEL_BUNDLE_DIR});
    tessel::test::LytFileBuilder file;
    tessel::test::NodeOptionsSpec root;
    root.name = "root";
    tessel::test::NodeOptionsSpec notABar;
    notABar.name = "bar_hp"; // a plain node where the bar belongs
    // This layout can be read, but its only child is a plain node called bar_hp. The name is found
    // and the type is wrong, which must be reported just like a node that is missing altogether.
    const tessel::Data lacking = file.finish(file.plainNode(root, {file.plainNode(notABar)}));
    struct Row {
        const char* name;
        std::string bytes;
        bool bar;
        std::vector<std::string> logged;
    };
    // The rows fail at different depths. The first still gives a bottom layer and logs its
    // unusable nodes by name; the second gives no layer, so getBottomLayer is null. The layout's
    // bytes are copied with their length, since a binary file may hold zero bytes that would end a
    // C string.
    const Row rows[] = {
        {"lacking its nodes",
         std::string(reinterpret_cast<const char*>(lacking.getBytes()), size_t(lacking.getSize())),
         true,
         {"'bar_hp'", "'bar_def'", "'lbl_hp'", "'lbl_def'", "'bar_icon_hp_11'", "'bar_icon_def_12'"}},
        {"unreadable", "not a layout", false, {"no bottom bar from 'lyt/fightBottomLayer.lyt'"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before create reads it. Opening it again in the second row replaces the first row's
        // content.
        std::ofstream(folder.path() / "lyt" / "fightBottomLayer.lyt", std::ios::binary) << row.bytes;
        log.takeLines();
        GameLayer* level = GameLayer::create();
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->getBottomLayer() != nullptr, row.bar);
        // Joined into one text, so the expected messages may come in any order and on any line.
        std::string logged;
        for (const std::string& line : log.takeLines()) {
            logged += line;
        }
        for (const std::string& text : row.logged) {
            // The first row lists only node names, which are put behind their common message; the
            // second row's text is already the whole message.
            const std::string line =
                row.bar ? tessel::joinText("'lyt/fightBottomLayer.lyt' has no usable ", text) : text;
            EXPECT_NE(logged.find(line), std::string::npos) << line;
        }
        scene->addChild(level);
        // These calls would touch the nodes that are absent here. The shown numbers are kept apart
        // from the labels, so 10 and 0 can be read back even though no label displays them.
        level->setHp(10.0f, 50.0f);
        level->setDef(0.0f, 0.0f, 10.0f);
        level->pulseBarIcon(0);
        level->pulseBarIcon(1);
        level->setBottomLayerVisible(false);
        stepSeconds(0.6f);
        EXPECT_EQ(level->getShownHp(), 10);
        EXPECT_EQ(level->getShownDef(), 0);
        // The level is taken off the scene before the next row makes another.
        scene->removeAllChildren();
        step();
    }
}

TEST_F(LevelHud, BarNumbersTruncateButShowAFractionAboveZeroAsOne) {
    struct Row {
        float value;
        int shown;
    };
    // Plain truncation would turn 0.4 and 0.999 into 0, so that something left would read as
    // nothing. Those become 1, while 57.9 still drops to 57 and a true 0 stays 0.
    for (const Row& row : {Row{0.4f, 1}, Row{0.0f, 0}, Row{0.999f, 1}, Row{1.0f, 1}, Row{57.9f, 57}}) {
        EXPECT_EQ(GameLayer::shownNumber(row.value), row.shown) << row.value;
    }
    GameLayer* level = GameLayer::create();
    ASSERT_NE(level, nullptr);
    scene->addChild(level);
    // The same rule through the setters. The numbers are read with no frame run, so getShownHp
    // gives the value aimed at, not one the label is still counting through.
    level->setHp(0.4f, 1.0f);
    level->setDef(0.5f, 1.0f, 10.0f);
    EXPECT_EQ(level->getShownHp(), 1);
    EXPECT_EQ(level->getShownDef(), 1);
    level->setHp(0.0f, 0.0f);
    EXPECT_EQ(level->getShownHp(), 0);
}

} // namespace

namespace {

// Puts a level on the scene and looks up the bottom bar's nodes once for the tests. The node
// pointers are borrowed from the level's tree, so they hold only as long as the level does.
class LevelBars : public BoardScreenTest {
protected:
    void SetUp() override {
        BoardScreenTest::SetUp();
        level = GameLayer::create();
        ASSERT_NE(level, nullptr);
        scene->addChild(level);
        ASSERT_NE(level->getBottomLayer(), nullptr);
        // The casts also give null for a node of another type, so the checks below catch a changed
        // layout as well as a missing node. A fatal failure in SetUp keeps the test body from
        // running, so the tests use these pointers unchecked.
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
    // The first argument is the number and the second the bar's percentage, and 100 percent is
    // what makes the label skip the count.
    level->setHp(300.0f, 100.0f);
    step();
    EXPECT_EQ(hpLabel->getString(), "300") << "a full bar shows its number at once";
    level->setHp(100.0f, 50.0f);
    // Six frames fall inside the count, so the label must be strictly between 300 and 100. The 0.3
    // s that follow run past its end.
    step(6);
    const int midway = std::stoi(hpLabel->getString());
    EXPECT_LT(midway, 300);
    EXPECT_GT(midway, 100) << "counts down over 0.25 s";
    EXPECT_GT(hpBar->getPercent(), 50.0f);
    stepSeconds(0.3f);
    EXPECT_EQ(hpLabel->getString(), "100");
    EXPECT_FLOAT_EQ(hpBar->getPercent(), 50.0f);
    // The count has to end on the raised number, 1, not on the 0 that truncating 0.4 would give.
    level->setHp(0.4f, 1.0f);
    stepSeconds(0.3f);
    EXPECT_EQ(hpLabel->getString(), "1");
}

TEST_F(LevelBars, TheAtlasNumbersAreDrawnOnTheirBars) {
    auto* defLabel = dynamic_cast<tessel::ui::TextAtlas*>(level->getBottomLayer()->getChildByName("lbl_def"));
    ASSERT_NE(defLabel, nullptr);
    level->setHp(888.0f, 100.0f);
    level->setDef(888.0f, 100.0f, 888.0f);
    // The pixels are read at fixed places on the screen, so the slide-in has to be over first.
    stepSeconds(0.55f);
    // Each bar's middle, where its label stands raised 3, with and without the label.
    const auto across = [this](float y) {
        std::vector<uint32_t> row;
        // Takes 21 samples, from x 170 to 210 in steps of 2. A single pixel could fall between the
        // strokes of a digit and miss the label.
        for (float x = 170.0f; x <= 210.0f; x += 2.0f) {
            row.push_back(pixelAt({x, y}));
        }
        return row;
    };
    const std::vector<uint32_t> hpShown = across(629.0f);
    const std::vector<uint32_t> defShown = across(593.0f);
    // A control point away from both bars. It must not change, so a difference on the bars comes
    // from the hidden labels and not from the whole picture.
    const uint32_t aside = pixelAt({600.0f, 900.0f});
    hpLabel->setVisible(false);
    defLabel->setVisible(false);
    // A frame has to be drawn before the surface shows the bars without their labels.
    step();
    EXPECT_NE(across(629.0f), hpShown) << "the hit points' number is drawn on its bar";
    EXPECT_NE(across(593.0f), defShown) << "the shield's number is drawn on its bar";
    EXPECT_EQ(pixelAt({600.0f, 900.0f}), aside);
}

TEST_F(LevelBars, AnEmptyShieldGreysItsIcon) {
    level->setDef(0.0f, 0.0f, 10.0f);
    EXPECT_EQ(defIcon->getColor(), (tessel::ColorRGB{166, 166, 166}));
    // The icon is grey only for a truly empty shield: 0.5 already turns it white, in step with the
    // shown number, which is 1.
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
    // At the fixture's usual height both rows end at zero, where the tall screen ends them at y
    // 226.
    EXPECT_EQ(level->getBottomLayer()->getPosition(), tessel::Vec2::ZERO);
    EXPECT_EQ(level->getItemHolder()->getPosition(), tessel::Vec2::ZERO);
    // The hit-point bar's red at its middle, the shield bar's blue below it.
    EXPECT_TRUE(colourNear(pixelAt({190.0f, 626.0f - 8.0f}), rgb(220, 50, 60), 40));
    EXPECT_TRUE(colourNear(pixelAt({120.0f, 590.0f}), rgb(40, 95, 185), 40));
}

} // namespace

namespace {

TEST_F(LevelBars, TheBossBarShowsFullFollowsHitsHidesAtZeroAndStaysOutOfDungeons) {
    tessel::ui::LoadingBar* boss = level->getBossBar();
    ASSERT_NE(boss, nullptr);
    ASSERT_NE(level->getBossBarBg(), nullptr);
    EXPECT_FALSE(boss->isVisible());
    // A full bar needs no frame to show its 100 percent, whereas the drop to 50 below is given 0.3
    // s to arrive.
    level->setBossHp(500.0f, 100.0f);
    EXPECT_TRUE(boss->isVisible());
    EXPECT_TRUE(level->getBossBarBg()->isVisible());
    EXPECT_EQ(boss->getPercent(), 100.0f);
    // The full bar lies inside its frame (it once hung past the frame's right end and bottom).
    const tessel::Rect frame = level->getBossBarBg()->getBoundingBox();
    const tessel::Rect fill = boss->getBoundingBox();
    EXPECT_GE(fill.getMinX(), frame.getMinX());
    EXPECT_LE(fill.getMaxX(), frame.getMaxX());
    EXPECT_GE(fill.getMinY(), frame.getMinY());
    EXPECT_LE(fill.getMaxY(), frame.getMaxY());
    level->setBossHp(250.0f, 50.0f);
    stepSeconds(0.3f);
    EXPECT_FLOAT_EQ(boss->getPercent(), 50.0f);
    // Zero hides the bar and its frame within the call itself, without waiting for a count down.
    level->setBossHp(0.0f, 0.0f);
    EXPECT_FALSE(boss->isVisible());
    EXPECT_FALSE(level->getBossBarBg()->isVisible());

    // The same call with 500 and 100 showed the bar at the start of the test, so only the fight
    // mode can be keeping it hidden now.
    level->setFightMode(3);
    level->setBossHp(500.0f, 100.0f);
    EXPECT_FALSE(boss->isVisible()) << "a dungeon fight has no boss bar";
}

TEST_F(LevelBars, AnIconPulsesAndComesBack) {
    level->pulseBarIcon(1);
    // 0.2 s is about the peak of the pulse, and the tolerance allows for a frame that does not
    // land on it. At 0.45 s the scale must be back at 1.
    stepSeconds(0.2f);
    EXPECT_NEAR(defIcon->getScale(), 1.4f, 0.05f);
    stepSeconds(0.25f);
    EXPECT_FLOAT_EQ(defIcon->getScale(), 1.0f);
    level->pulseBarIcon(5); // not a bar: nothing
    level->setBottomLayerVisible(false);
    EXPECT_FALSE(level->getBottomLayer()->isVisible());
    EXPECT_FALSE(level->getItemHolder()->isVisible()) << "the item buttons go with the bar";
    level->setBottomLayerVisible(true);
    EXPECT_TRUE(level->getItemHolder()->isVisible());
}

} // namespace
