// The start scene on the real bundle at visible tops 960 and 1136: the background and the title's
// bones fitted to the screen, the two ways a tap goes on, and the help page that takes every touch
// until its close button removes it.
#include "scenes/StartScene.h"

#include <gtest/gtest.h>

#include "2d/Scene.h"
#include "base/Director.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/Bone.h"
#include "rewards/RecordingMenu.h"
#include "scenes/LoadingScene.h"
#include "scenes/ScreenTestSupport.h"
#include "ui/ScrollView.h"
#include "ui/Text.h"
#include "ui/Widget.h"

using namespace tessel;

namespace {

// Both helpers search the scene that is running now, so after a tap start() coming back null, or
// runningIsLoading() turning true, is how a test sees that the start scene has gone.
class StartSceneTest : public ScreenTest {
protected:
    static StartScene* start() { return runningChild<StartScene>(); }
    static bool runningIsLoading() { return runningChild<LoadingScene>() != nullptr; }
};

TEST_F(StartSceneTest, TheBackgroundAndTheTitleBonesFollowTheVisibleTop) {
    struct Case {
        float top, layer10, layer1;
    };
    // The two bones expect a plain shift with the top: Layer10 at top - 960 and Layer1 at top -
    // 1080. So 960 gives 0 and -120, and 1136 gives 176 and 56.
    for (const Case& c : {Case{960, 0, -120}, Case{1136, 176, 56}}) {
        SCOPED_TRACE(c.top);
        setVisibleTop(c.top);
        // The visible top is set before the scene is created, so the layer is built against the
        // height under test.
        show(StartScene::createScene());
        StartScene* layer = start();
        ASSERT_NE(layer, nullptr);
        Node* background = layer->getChildByName(StartScene::kBackgroundName);
        ASSERT_NE(background, nullptr);
        EXPECT_FLOAT_EQ(background->getContentSize().width, 640);
        EXPECT_FLOAT_EQ(background->getContentSize().height, c.top);
        EXPECT_FLOAT_EQ(background->getPositionX(), 320);
        EXPECT_FLOAT_EQ(background->getPositionY(), c.top / 2);
        auto* title = dynamic_cast<mosaic::Armature*>(layer->getChildByName(StartScene::kTitleName));
        ASSERT_NE(title, nullptr);
        // The armature itself stays at (320, 480) for both heights; the taller screen is taken up
        // by its bones alone.
        EXPECT_EQ(title->getPosition(), Vec2(320, 480));
        ASSERT_NE(title->getBone("Layer10"), nullptr);
        ASSERT_NE(title->getBone("Layer1"), nullptr);
        EXPECT_FLOAT_EQ(title->getBone("Layer10")->getPositionY(), c.layer10);
        EXPECT_FLOAT_EQ(title->getBone("Layer1")->getPositionY(), c.layer1);
        Node* help = layer->getChildByName(StartScene::kHelpButtonName);
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->getPosition(), Vec2(70, 60));
    }
}

TEST_F(StartSceneTest, TheBackgroundCoversTheScreenAndTheHelpButtonIsDrawn) {
    show(StartScene::createScene());
    step();
    // The generated background is opaque everywhere; the help button's fill differs from it.
    for (const Vec2& p : {Vec2(8, 8), Vec2(632, 952), Vec2(320, 20)}) {
        // The lowest byte of a pixel is its alpha, so 0xFF there means that nothing shows through
        // at that point.
        EXPECT_EQ(pixelAt(p.x, p.y) & 0xFFu, 0xFFu) << p.x << "," << p.y;
    }
    EXPECT_NE(pixelAt(70, 60), pixelAt(200, 60));
}

TEST_F(StartSceneTest, AFirstTapOpensTheLoadingSceneAndOneOverAMainMenuPopsBack) {
    show(StartScene::createScene());
    // The point lies well away from the help button at (70, 60), so the tap counts as a tap on the
    // scene.
    tap(400, 500);
    step();
    EXPECT_TRUE(runningIsLoading());

    RecordingMenu menu;
    Scene* game = Scene::create();
    show(game);
    // Pushed rather than shown, so that the game scene stays on the stack beneath and there is
    // something to pop back to.
    Director::getInstance()->pushScene(StartScene::createScene());
    step();
    ASSERT_NE(start(), nullptr);
    tap(400, 500);
    step();
    EXPECT_EQ(Director::getInstance()->getRunningScene(), game);
}

TEST_F(StartSceneTest, TheHelpPageTakesEveryTouchUntilItsCloseButton) {
    setVisibleTop(1136);
    show(StartScene::createScene());
    tap(70, 60);
    step();
    StartScene* layer = start();
    // Were the tap on the help button also taken as a tap to go on, the loading scene would be
    // running here and start() would be null.
    ASSERT_NE(layer, nullptr) << "the help button's tap went on";
    Node* page = layer->getChildByName(StartScene::kHelpPageName);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getLocalZOrder(), StartScene::kHelpZOrder);
    // Fitted to the 1136-point screen.
    EXPECT_FLOAT_EQ(page->getChildByName("main_bg_0")->getContentSize().height, 1136);
    // On the 1136-point screen the panel's 996 is the height less 140, the title row's and close
    // button's 1056 is 80 below the top, and the scroll's 176 is the height beyond 960.
    EXPECT_FLOAT_EQ(page->getChildByName("main_bg_1")->getContentSize().width, 520);
    EXPECT_FLOAT_EQ(page->getChildByName("main_bg_1")->getContentSize().height, 996);
    EXPECT_FLOAT_EQ(page->getChildByName("scroll")->getPositionY(), 176);
    EXPECT_FLOAT_EQ(page->getChildByName("title")->getPositionY(), 1056);
    EXPECT_FLOAT_EQ(page->getChildByName("titlename")->getPositionY(), 1056);
    // The scroll holds the how-to-play text, drawn at its size.
    auto* scroll = dynamic_cast<ui::ScrollView*>(page->getChildByName("scroll"));
    ASSERT_NE(scroll, nullptr);
    auto* howto = firstChildOf<ui::Text>(scroll->getInnerContainer());
    ASSERT_NE(howto, nullptr);
    EXPECT_FALSE(howto->getString().empty());
    EXPECT_GT(howto->getContentSize().height, 0.0f);
    EXPECT_GT(howto->getVirtualRendererSize().height, 100.0f);
    Node* close = page->getChildByName("bt_close");
    ASSERT_NE(dynamic_cast<ui::Widget*>(close), nullptr);
    EXPECT_FLOAT_EQ(close->getPositionY(), 1056);

    // Taps on the title area and on the help button underneath do nothing.
    tap(400, 300);
    // This is the point that opened the page. Finding the same page object afterwards shows that
    // the button below did not answer again.
    tap(70, 60);
    step();
    ASSERT_EQ(start(), layer);
    EXPECT_EQ(layer->getChildByName(StartScene::kHelpPageName), page);
    const Vec2 at = worldPosition(close);
    tap(at.x, at.y);
    step();
    ASSERT_EQ(start(), layer);
    EXPECT_EQ(layer->getChildByName(StartScene::kHelpPageName), nullptr);
    // The same point did nothing while the page was open, so reaching the loading scene now shows
    // that closing the page gave the touches back.
    tap(400, 300);
    step();
    EXPECT_TRUE(runningIsLoading());
}

TEST_F(StartSceneTest, AMissingHelpLayoutOrTitleIsLoggedAndTheSceneGoesOn) {
    // The files are taken away before the scene is created, so the title is already missing while
    // the layer is built. The help layout is asked for later, by the tap on its button.
    useBundleWithout({"lyt", "effect"});
    show(StartScene::createScene());
    EXPECT_TRUE(_log.sawLineContaining("denglu"));
    StartScene* layer = start();
    ASSERT_NE(layer, nullptr);
    tap(70, 60);
    step();
    EXPECT_TRUE(_log.sawLineContaining("lyt/helplayer.lyt"));
    // With no page added, nothing holds the touches back, and the next tap must still go on to the
    // loading scene.
    EXPECT_EQ(layer->getChildByName(StartScene::kHelpPageName), nullptr);
    tap(400, 300);
    step();
    EXPECT_TRUE(runningIsLoading());
}

} // namespace
