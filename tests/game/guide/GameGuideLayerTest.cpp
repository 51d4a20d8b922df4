// The menu tutorial's overlay over a layer that counts the touches reaching it, on the real bundle: the
// pass square around the ring, the hold between two steps and its end after two seconds, the dialogs
// of each kind and their offsets, the follow-ups of kind 1 and the "guide_end" events, the end of both
// kinds, and the tips and step ends that come without an overlay or off the screen.
#include "guide/GameGuideLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerTouchOneByOne.h"
#include "data/ResMgr.h"
#include "editor-support/armature/Armature.h"
#include "scenes/ScreenTestSupport.h"
#include "ui/Scale9Sprite.h"

using namespace tessel;

namespace {

const Vec2 kRing{320.0f, 600.0f};

class GameGuideLayerTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        _scene = Scene::create();
        // The screen below: a layer that claims every touch that reaches it.
        _below = LayerColor::createWithColor(ColorRGBA(40, 60, 200, 255));
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](Touch*, Event*) {
            ++_reached;
            return true;
        };
        _below->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, _below);
        _scene->addChild(_below);
        show(_scene);
        _ends = Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            "guide_end", [this](EventCustom*) { _endSteps.push_back(_guide ? _guide->getStep() : -1); });
    }
    void TearDown() override {
        Director::getInstance()->getEventDispatcher()->removeEventListener(_ends);
        ScreenTest::TearDown();
    }

    GameGuideLayer* open(int kind) {
        _guide = GameGuideLayer::create(kind);
        EXPECT_NE(_guide, nullptr);
        if (_guide) {
            _scene->addChildWithZ(_guide, 999);
        }
        step();
        return _guide;
    }
    /// Whether a tap at the point reached the layer below.
    bool reaches(float x, float y) {
        const int before = _reached;
        tap(x, y);
        step();
        return _reached > before;
    }
    std::vector<Node*> dialogNodes() const {
        std::vector<Node*> nodes;
        for (Node* child : _guide->getChildren()) {
            if (child->getTag() == GameGuideLayer::kDialogTag) {
                nodes.push_back(child);
            }
        }
        return nodes;
    }
    template <class T> T* dialogNode() const {
        for (Node* node : dialogNodes()) {
            if (auto* typed = dynamic_cast<T*>(node)) {
                return typed;
            }
        }
        return nullptr;
    }

    Scene* _scene = nullptr;
    LayerColor* _below = nullptr;
    GameGuideLayer* _guide = nullptr;
    int _reached = 0;
    std::vector<int> _endSteps;
    EventListenerCustom* _ends = nullptr;
};

TEST_F(GameGuideLayerTest, OnlyTapsWithinThirtyFivePointsOfTheRingReachTheScreenBelow) {
    ASSERT_NE(open(0), nullptr);
    EXPECT_EQ(GameGuideLayer::getInstance(), _guide);
    _guide->showGuideTip(1, kRing);
    ASSERT_NE(_guide->getRing(), nullptr);
    EXPECT_TRUE(_guide->getRing()->isVisible());
    EXPECT_EQ(_guide->getRing()->getPosition(), kRing);
    struct Case {
        float dx, dy;
        bool passes;
    };
    for (const Case& c : {Case{0, 0, true}, Case{34, 34, true}, Case{-34, -34, true}, Case{34, -34, true},
                          Case{-34, 0, true}, Case{36, 36, false}, Case{-36, -36, false}, Case{36, 0, false},
                          Case{0, -36, false}, Case{0, 200, false}}) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        EXPECT_EQ(reaches(kRing.x + c.dx, kRing.y + c.dy), c.passes);
    }
    EXPECT_TRUE(_guide->isActive()) << "taps in mode 1 end no step";
    EXPECT_EQ(_guide->getStep(), 0);
}

TEST_F(GameGuideLayerTest, BetweenStepsTouchesAreSwallowedForTwoSecondsAndThenPassUntilTheNextTip) {
    ASSERT_NE(open(0), nullptr);
    _guide->showGuideTip(1, kRing);
    _guide->guideStepEnd();
    EXPECT_FALSE(_guide->isActive());
    EXPECT_FALSE(_guide->getRing()->isVisible());
    _log.takeLines();
    // The ring's own place is swallowed too while no tip shows.
    EXPECT_FALSE(reaches(kRing.x, kRing.y));
    EXPECT_FALSE(reaches(100, 100));
    step(100); // 1.7 s after the step ended
    EXPECT_FALSE(reaches(100, 100));
    step(20);
    EXPECT_TRUE(_log.sawLineContaining("touches pass until the next tip"));
    EXPECT_TRUE(reaches(100, 100));
    EXPECT_TRUE(reaches(kRing.x, kRing.y));
    // The next tip holds the screen again, and its own step end starts a new hold.
    _guide->showGuideTip(1, kRing);
    EXPECT_FALSE(reaches(100, 100));
    EXPECT_TRUE(reaches(kRing.x, kRing.y));
    _guide->guideStepEnd();
    EXPECT_FALSE(reaches(kRing.x, kRing.y));
}

TEST_F(GameGuideLayerTest, DialogsShowOnTheirStepsWithTheStepsTextAtTheirOffsets) {
    ASSERT_NE(open(1), nullptr);
    const uint32_t bare = pixelAt(330, 150);
    // Step 0: the dialog raised by 300.
    _guide->showGuideTip(1, kRing);
    step();
    ASSERT_EQ(dialogNodes().size(), 3u);
    auto* back = dialogNode<ui::Scale9Sprite>();
    auto* label = dialogNode<Label>();
    ASSERT_NE(back, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(back->getPosition(), Vec2(320, 420));
    EXPECT_TRUE(back->getContentSize().equals(Size(638, 236)));
    EXPECT_EQ(label->getPosition(), Vec2(443, 420));
    EXPECT_EQ(label->getString(), ResMgr::getInstance()->text("guide_1_0"));
    EXPECT_FALSE(label->getString().empty());
    EXPECT_TRUE(label->getDimensions().equals(Size(339, 172)));
    EXPECT_EQ(label->getTextColor(), ColorRGBA(255, 254, 160, 255));
    EXPECT_EQ(pixelAt(330, 150), bare) << "nothing drawn at the unraised place";
    for (Node* node : dialogNodes()) {
        EXPECT_EQ(node->getLocalZOrder(), 1);
    }

    // Step 1 has no dialog; step 2's comes by itself after 0.5 s at the unraised place, in mode 0.
    _guide->guideStepEnd();
    EXPECT_TRUE(dialogNodes().empty());
    _guide->showGuideTip(1, kRing);
    EXPECT_TRUE(dialogNodes().empty());
    _guide->guideStepEnd();
    step(27);
    EXPECT_FALSE(_guide->isActive());
    step(5);
    ASSERT_TRUE(_guide->isActive());
    EXPECT_EQ(_guide->getTipMode(), 0);
    EXPECT_FALSE(_guide->getRing()->isVisible());
    ASSERT_NE(dialogNode<ui::Scale9Sprite>(), nullptr);
    EXPECT_EQ(dialogNode<ui::Scale9Sprite>()->getPosition(), Vec2(320, 120));
    EXPECT_EQ(dialogNode<Label>()->getString(), ResMgr::getInstance()->text("guide_1_2"));
    EXPECT_NE(pixelAt(330, 150), bare) << "the dialog's box is drawn";
    EXPECT_EQ(_endSteps, std::vector<int>{1}) << "step 2 follows on by itself, untold";

    // A tap anywhere ends step 2 (the layer below never sees it) and tells the screens.
    EXPECT_FALSE(reaches(600, 900));
    EXPECT_EQ(_guide->getStep(), 3);
    EXPECT_TRUE(dialogNodes().empty());
    EXPECT_EQ(_endSteps, (std::vector<int>{1, 3}));
}

TEST_F(GameGuideLayerTest, TheBoxTutorialEndsAtItsFourthStepAndTheWeaponTutorialAtItsTwelfth) {
    struct Case {
        int kind, lastStep;
        std::vector<int> told, dialogSteps;
    };
    for (const Case& c :
         {Case{0, 4, {1, 2, 3}, {0, 3}}, Case{1, 12, {1, 3, 4, 5, 6, 7, 9, 11}, {0, 2, 8, 10, 11}}}) {
        SCOPED_TRACE(c.kind);
        _endSteps.clear();
        ASSERT_NE(open(c.kind), nullptr);
        EXPECT_EQ(_guide->getKind(), c.kind);
        std::vector<int> dialogs;
        for (int s = 0; s < c.lastStep; ++s) {
            ASSERT_EQ(GameGuideLayer::getInstance(), _guide);
            if (!_guide->isActive()) {
                _guide->showGuideTip(1, kRing);
            }
            if (!dialogNodes().empty()) {
                dialogs.push_back(s);
            }
            _guide->guideStepEnd();
            // Steps 2, 8 and 10 come by themselves.
            step(c.kind == 1 && (s + 1 == 2 || s + 1 == 8 || s + 1 == 10) ? 32 : 1);
        }
        EXPECT_EQ(GameGuideLayer::getInstance(), nullptr);
        EXPECT_EQ(_endSteps, c.told);
        EXPECT_EQ(dialogs, c.dialogSteps);
        EXPECT_TRUE(reaches(100, 100)) << "the overlay is gone";
        _guide = nullptr;
    }
}

TEST_F(GameGuideLayerTest, TipsAndStepEndsWithoutAnOverlayOrOffTheScreenAreLoggedAndIgnored) {
    // What the screens reach the running overlay through: its kind and step, -1 without one.
    auto kind = [] { return GameGuideLayer::getInstance() ? GameGuideLayer::getInstance()->getKind() : -1; };
    auto stepOf = [] {
        return GameGuideLayer::getInstance() ? GameGuideLayer::getInstance()->getStep() : -1;
    };
    ASSERT_EQ(GameGuideLayer::getInstance(), nullptr);
    GameGuideLayer::endRunningStep();
    EXPECT_TRUE(_log.sawLineContaining("no tutorial on screen"));
    GameGuideLayer::tipRunningStep(1, kRing);
    EXPECT_TRUE(_log.sawLineContaining("no tutorial on screen"));
    EXPECT_EQ(kind(), -1);

    Node* made = GameGuideLayer::create(0);
    ASSERT_NE(made, nullptr);
    _guide = GameGuideLayer::getInstance();
    EXPECT_EQ(made, _guide);
    _scene->addChildWithZ(made, 999);
    for (const Vec2& off : {Vec2(-40, 500), Vec2(700, 500), Vec2(320, 2000), Vec2(320, -10)}) {
        SCOPED_TRACE(testing::Message() << off.x << ", " << off.y);
        GameGuideLayer::tipRunningStep(1, off);
        EXPECT_TRUE(_log.sawLineContaining("off the screen"));
        EXPECT_FALSE(_guide->isActive());
    }
    // Refused tips leave the overlay between steps: after the hold the screen below is reachable.
    step(125);
    EXPECT_TRUE(reaches(320, 480));
    GameGuideLayer::tipRunningStep(1, kRing);
    EXPECT_TRUE(_guide->isActive());
    EXPECT_EQ(kind(), 0);
    EXPECT_EQ(stepOf(), 0);
    EXPECT_EQ(_guide->getTargetPoint(), kRing);
}

TEST_F(GameGuideLayerTest, EveryLessonFitsItsLabel) {
    for (const char* key :
         {"guide_0_0", "guide_0_3", "guide_1_0", "guide_1_2", "guide_1_8", "guide_1_10", "guide_1_11"}) {
        SCOPED_TRACE(key);
        const std::string text = ResMgr::getInstance()->text(key);
        EXPECT_GT(text.size(), 40u) << "a lesson, not a placeholder";
        Label* label = Label::createWithSystemFont(text, "fonts/Marker Felt.ttf", 24.0f, Size(339, 0));
        ASSERT_NE(label, nullptr);
        EXPECT_LE(label->getContentSize().height, 172.0f);
        // The measure can fail: three lessons in a row do not fit.
        Label* tooLong = Label::createWithSystemFont(text + " " + text + " " + text, "fonts/Marker Felt.ttf",
                                                     24.0f, Size(339, 0));
        ASSERT_NE(tooLong, nullptr);
        EXPECT_GT(tooLong->getContentSize().height, 172.0f);
    }
}

} // namespace
