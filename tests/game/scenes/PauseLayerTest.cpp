// The pause dialog over the main menu on the real bundle, headless: it dims (pixels) and swallows every
// touch, stands the level screen and the maps still until continue, switches music and sound with its
// buttons' pictures, and leaves a fight or the game by its leave button.
#include "scenes/PauseLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/ActionInterval.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "level/GameLayer.h"
#include "mainmenu/MainLayer.h"
#include "mainmenu/StandInMenu.h"
#include "scenes/ScreenTestSupport.h"
#include "scenes/StartScene.h"
#include "ui/Button.h"
#include "widgets/GameSettings.h"
#include "widgets/SoundsMgr.h"

using namespace tessel;

namespace {

// Puts a level screen into the main menu and gives it a child that walks 120 points in one second;
// that walk shows whether the level screen runs or stands still. The menu's hooks are replaced by
// recorders: pauses of the maps go into _mapsPaused in call order, and left fights are counted. A
// test adds the dialog with open, taps its buttons through the real touch path, then compares the
// walker, the recorded calls and whether the dialog is still a child of the menu.
class PauseLayerTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/comui.plist");
        MenuStandIns& hooks = menuStandIns();
        hooks.setMapsPaused = [this](bool paused) { _mapsPaused.push_back(paused); };
        // The hook reads the member at each call, so a test can start or end the fight by setting
        // _inFight alone.
        hooks.isFightRunning = [this] { return _inFight; };
        PauseLayer::setLeaveFight([this] { ++_fightsLeft; });
        show(StandInMenu::createScene());
        _menu = MainLayer::getInstance();
        // A fatal failure in the set-up keeps the test body from running, so tests can use _menu
        // and _level without a check.
        ASSERT_NE(_menu, nullptr);
        _level = GameLayer::create();
        ASSERT_NE(_level, nullptr);
        _menu->addChildWithZ(_level, 0);
        _walker = Node::create();
        // The walker is a child of the level screen, so a pause has to reach the actions of
        // descendants too, not just those of the layer.
        _level->addChild(_walker);
        // 120 points in a second is about two points a frame, so ten frames leave the walk well
        // short of its end.
        _walker->runAction(MoveBy::create(1.0f, Vec2(120, 0)));
        step();
    }
    void TearDown() override {
        // The leave handler is static in PauseLayer and captures this fixture, so it must not
        // outlive it.
        PauseLayer::setLeaveFight(nullptr);
        ScreenTest::TearDown();
    }
    PauseLayer* open() {
        PauseLayer* pause = PauseLayer::create();
        EXPECT_NE(pause, nullptr);
        if (pause) {
            _menu->addChildWithZ(pause, PauseLayer::kZOrder);
            step();
        }
        return pause;
    }
    PauseLayer* shown() const { return firstChildOf<PauseLayer>(_menu); }
    // The button's picture, sampled on a grid of pixels over its box.
    std::vector<uint32_t> picture(ui::Button* button) {
        std::vector<uint32_t> pixels;
        const Vec2 at = worldPosition(button);
        const Size size = button->getContentSize();
        // Five by five samples around the anchor, out to 40 percent of the size each way: on a
        // button 100 wide, the offsets are -40, -20, 0, 20 and 40. One sample alone could have the
        // same colour in both pictures.
        for (int i = -2; i <= 2; ++i) {
            for (int j = -2; j <= 2; ++j) {
                pixels.push_back(
                    pixelAt(at.x + size.width * 0.2f * float(i), at.y + size.height * 0.2f * float(j)));
            }
        }
        return pixels;
    }
    void tapButton(ui::Button* button) {
        ASSERT_NE(button, nullptr);
        const Vec2 at = worldPosition(button);
        tap(at.x, at.y);
        step();
    }

    MainLayer* _menu = nullptr;
    GameLayer* _level = nullptr;
    Node* _walker = nullptr;
    std::vector<bool> _mapsPaused;
    bool _inFight = false;
    int _fightsLeft = 0;
};

TEST_F(PauseLayerTest, TheDimmedAreaSwallowsEveryTouchAndDarkensTheScreen) {
    int below = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&below](Touch*, Event*) {
        ++below;
        // Returning true claims the touch, so a probe that hears it counts it once.
        return true;
    };
    Node* under = Node::create();
    // The probe's priority follows its place in the scene graph, so a dialog drawn above it gets
    // the touch first and can swallow it.
    _menu->addChildWithZ(under, 8);
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, under);
    tap(40, 100);
    step();
    ASSERT_EQ(below, 1); // the listener hears touches without the dialog
    const uint32_t before = pixelAt(40, 100);

    ASSERT_NE(open(), nullptr);
    tap(40, 100);
    step();
    EXPECT_EQ(below, 1);
    const uint32_t after = pixelAt(40, 100);
    // Red, green and blue are in the upper three bytes; the alpha in the lowest byte is not
    // compared.
    for (int shift : {24, 16, 8}) {
        const int was = int((before >> shift) & 0xff);
        const int now = int((after >> shift) & 0xff);
        // The dimming leaves at most the share (255 - opacity) / 255 of a channel, with 2 allowed
        // for rounding. With an opacity of 128, for example, a channel of 200 may be at most 99 +
        // 2 = 101.
        EXPECT_LE(now, was * (255 - PauseLayer::kDimOpacity) / 255 + 2) << "channel at bit " << shift;
    }
}

TEST_F(PauseLayerTest, TheLevelScreenAndTheMapsStandStillUntilContinueAndTheWalkGoesOn) {
    step(10);
    PauseLayer* pause = open();
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(_mapsPaused, std::vector<bool>{true});
    const float stoppedAt = _walker->getPositionX();
    // The walker must be strictly on its way: before the start or after the end, standing still
    // would prove nothing.
    EXPECT_GT(stoppedAt, 0);
    EXPECT_LT(stoppedAt, 120);
    // Ninety frames are a second and a half, longer than the whole walk, so a walk that was not
    // paused would show.
    step(90);
    EXPECT_FLOAT_EQ(_walker->getPositionX(), stoppedAt);

    // The tap takes the dialog out of the menu, so pause is not used after it.
    tapButton(pause->continueButton());
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(_mapsPaused, (std::vector<bool>{true, false}));
    step(5);
    EXPECT_GT(_walker->getPositionX(), stoppedAt);
    step(90);
    EXPECT_FLOAT_EQ(_walker->getPositionX(), 120); // the walk ends where it would have, no jump
}

TEST_F(PauseLayerTest, MusicAndSoundSwitchesFlipTheSettingsAndTheirPictures) {
    playMusicFile("bgm_main.mp3", true);
    // Both switches must start on, because the loop expects the first tap to turn off and the
    // second to turn on.
    ASSERT_TRUE(GameSettings::isMusicOn());
    ASSERT_TRUE(GameSettings::isSoundOn());
    PauseLayer* pause = open();
    ASSERT_NE(pause, nullptr);
    struct Case {
        ui::Button* button;
        // A pointer to the getter lets one loop test both switches against their own setting.
        bool (*isOn)();
    };
    for (const Case& c : {Case{pause->musicButton(), &GameSettings::isMusicOn},
                          Case{pause->soundButton(), &GameSettings::isSoundOn}}) {
        ASSERT_NE(c.button, nullptr);
        const std::vector<uint32_t> onPicture = picture(c.button);
        tapButton(c.button);
        EXPECT_FALSE(c.isOn());
        EXPECT_NE(picture(c.button), onPicture);
        tapButton(c.button);
        EXPECT_TRUE(c.isOn());
        // The same samples must come back exactly, so the picture follows the setting both ways.
        EXPECT_EQ(picture(c.button), onPicture);
    }
    EXPECT_EQ(rememberedMusicFile(), "bgm_main.mp3"); // on again replays this one
    EXPECT_NE(shown(), nullptr);                      // switching leaves the dialog open
}

TEST_F(PauseLayerTest, LeaveInAFightTakesTheLeavePathAndWithoutOnePushesTheStartScene) {
    _inFight = true;
    step(10);
    PauseLayer* pause = open();
    ASSERT_NE(pause, nullptr);
    const float stoppedAt = _walker->getPositionX();
    Scene* menuScene = Director::getInstance()->getRunningScene();
    tapButton(pause->leaveButton());
    EXPECT_EQ(_fightsLeft, 1);
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(_mapsPaused, (std::vector<bool>{true, false}));
    // Leaving a fight stays in the menu's scene; only the handler is called.
    EXPECT_EQ(Director::getInstance()->getRunningScene(), menuScene);
    step(5);
    EXPECT_GT(_walker->getPositionX(), stoppedAt); // the level screen runs again

    _inFight = false;
    // The first dialog is gone, so the second leave needs a new one.
    pause = open();
    ASSERT_NE(pause, nullptr);
    tapButton(pause->leaveButton());
    // Further frames let the director switch to the pushed scene before it is looked for.
    step(2);
    EXPECT_EQ(_fightsLeft, 1);
    EXPECT_EQ(shown(), nullptr);
    // The maps are released on this path as well, so each true in the record is followed by a
    // false.
    EXPECT_EQ(_mapsPaused, (std::vector<bool>{true, false, true, false}));
    EXPECT_NE(runningChild<StartScene>(), nullptr);
}

} // namespace

namespace {

TEST_F(PauseLayerTest, WithoutALevelScreenOnlyTheMapsPause) {
    _level->removeFromParentAndCleanup(true);
    // The removed level screen must not stay reachable through the member.
    _level = nullptr;
    ASSERT_EQ(GameLayer::getInstance(), nullptr);
    PauseLayer* pause = open();
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(_mapsPaused, std::vector<bool>{true});
    tapButton(pause->continueButton());
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(_mapsPaused, (std::vector<bool>{true, false}));
}

// A layout without the buttons (another screen's in its place) is logged; a tap then continues, so the
// game is never held paused for good.
TEST_F(PauseLayerTest, WithoutItsButtonsATapContinues) {
    // The swap comes before open, since the dialog reads its layout when it is created.
    useBundleReplacing({{PauseLayer::kLayout, bundleFile("lyt/rankui_rule_layer.lyt")}});
    step(10);
    PauseLayer* pause = open();
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(
        loggedAll({"pause: the layout has no button 'btn_0'", "pause: the layout has no button 'btn_1'",
                   "pause: the layout has no button 'btn_2'", "pause: the layout has no button 'btn_3'"}));
    EXPECT_EQ(pause->continueButton(), nullptr);
    const float stoppedAt = _walker->getPositionX();
    // Without buttons the dialog still pauses, and it holds the pause until a touch comes.
    step(30);
    EXPECT_FLOAT_EQ(_walker->getPositionX(), stoppedAt);
    // The middle of the 640 x 960 screen, far from any button position that matters here.
    tap(320, 480);
    step();
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(_mapsPaused, (std::vector<bool>{true, false}));
    step(10);
    EXPECT_GT(_walker->getPositionX(), stoppedAt) << "the level screen goes on";
}

} // namespace
