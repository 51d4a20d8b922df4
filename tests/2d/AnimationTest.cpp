// Frame animations: the animation model and cache (no GL needed: frames without textures), and Animate
// playing generated frames of a sheet on a sprite (GL: sprites set up their program state).
#include "2d/Animation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/ActionInterval.h"
#include "2d/ActionManager.h"
#include "2d/AnimationCache.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "NodeTestSupport.h"
#include "SpriteTestSupport.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Macros.h"
#include "renderer/Texture2D.h"
#include "support/LogCapture.h"

namespace tessel {
namespace {

// The null texture lets the animation model be tested without GL. The x position tells the frames
// apart, since they are otherwise equal.
SpriteFrame* untexturedFrame(float x) {
    return SpriteFrame::createWithTexture(nullptr, Rect(x, 0.0f, 8.0f, 8.0f), false, Vec2(),
                                          Size(8.0f, 8.0f));
}

class AnimationTest : public test::NodeTest {};

// The duration is the sum of the delay units times the delay per unit: 1 + 1 + 1 units at 0.1 give
// 0.3 seconds, and 1 + 2 + 0.5 units at 0.2 give 0.7. Loops are not part of it, as the second
// animation has four and still lasts 0.7.
TEST_F(AnimationTest, TotalsAndDurationFollowTheFramesDelayUnits) {
    RefVector<SpriteFrame*> spriteFrames;
    for (int i = 0; i < 3; ++i) {
        spriteFrames.pushBack(untexturedFrame(8.0f * static_cast<float>(i)));
    }
    // Each sprite frame is wrapped in an animation frame of one delay unit without user
    // information, and the loop count defaults to 1.
    Animation* evenly = Animation::createWithSpriteFrames(spriteFrames, 0.1f);
    ASSERT_NE(evenly, nullptr);
    EXPECT_FLOAT_EQ(evenly->getTotalDelayUnits(), 3.0f);
    EXPECT_FLOAT_EQ(evenly->getDuration(), 0.3f);
    EXPECT_EQ(evenly->getLoops(), 1u);
    ASSERT_EQ(evenly->getFrames().size(), 3u);
    EXPECT_EQ(evenly->getFrames().at(2)->getSpriteFrame(), spriteFrames.at(2));
    EXPECT_FLOAT_EQ(evenly->getFrames().at(2)->getDelayUnits(), 1.0f);
    EXPECT_TRUE(evenly->getFrames().at(2)->getUserInfo().empty());

    RefVector<AnimationFrame*> frames;
    const float units[] = {1.0f, 2.0f, 0.5f};
    for (int i = 0; i < 3; ++i) {
        frames.pushBack(AnimationFrame::create(spriteFrames.at(size_t(i)), units[i], ValueMap()));
    }
    Animation* uneven = Animation::createWithAnimationFrames(frames, 0.2f, 4);
    EXPECT_FLOAT_EQ(uneven->getTotalDelayUnits(), 3.5f);
    EXPECT_FLOAT_EQ(uneven->getDuration(), 0.7f);
    EXPECT_EQ(uneven->getLoops(), 4u);

    Animation* empty = Animation::create();
    EXPECT_FLOAT_EQ(empty->getDuration(), 0.0f);
    EXPECT_EQ(empty->getLoops(), 1u);
    // Adding a sprite frame later raises the total by one unit as well.
    empty->addSpriteFrame(spriteFrames.at(0));
    EXPECT_FLOAT_EQ(empty->getTotalDelayUnits(), 1.0f);
}

// The two clones differ in depth. An animation's clone points to the same animation frames, so a
// change to one is seen through both; a frame's clone gets a sprite frame of its own.
TEST_F(AnimationTest, ACloneSharesTheFramesAndCopiesTheRestoreFlag) {
    RefVector<AnimationFrame*> frames;
    frames.pushBack(AnimationFrame::create(untexturedFrame(0.0f), 2.0f, ValueMap()));
    Animation* animation = Animation::createWithAnimationFrames(frames, 0.5f, 3);
    animation->setRestoreOriginalFrame(true);
    Animation* copy = animation->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getFrames().at(0), animation->getFrames().at(0));
    EXPECT_TRUE(copy->getRestoreOriginalFrame());
    EXPECT_EQ(copy->getLoops(), 3u);
    EXPECT_FLOAT_EQ(copy->getDelayPerUnit(), 0.5f);

    // The shared frame changes for both; the totals stay as computed.
    frames.at(0)->setDelayUnits(5.0f);
    EXPECT_FLOAT_EQ(animation->getFrames().at(0)->getDelayUnits(), 5.0f);
    // The total was summed when the animation was made: it stays 2 although the shared frame now
    // has 5 units. A caller who changes a frame's units afterwards gets no new duration.
    EXPECT_FLOAT_EQ(copy->getTotalDelayUnits(), 2.0f);

    // A frame's clone has its own sprite frame and a copy of the user information.
    ValueMap info;
    info["sound"] = Value(7);
    AnimationFrame* frame = AnimationFrame::create(untexturedFrame(8.0f), 1.5f, info);
    AnimationFrame* frameCopy = frame->clone();
    ASSERT_NE(frameCopy, nullptr);
    EXPECT_NE(frameCopy->getSpriteFrame(), frame->getSpriteFrame());
    EXPECT_EQ(frameCopy->getSpriteFrame()->getRect().origin.x, 8.0f);
    EXPECT_FLOAT_EQ(frameCopy->getDelayUnits(), 1.5f);
    EXPECT_EQ(frameCopy->getUserInfo().at("sound").asInt(), 7);
}

TEST_F(AnimationTest, TheCacheKeepsAnimationsByNameAndReleasesAReplacedOne) {
    AnimationCache* cache = AnimationCache::getInstance();
    EXPECT_EQ(cache, AnimationCache::getInstance());
    Animation* first = Animation::create();
    Animation* second = Animation::create();
    // The test's own reference lets the count still be read after the cache has given the
    // animation up.
    first->retain();
    const unsigned int held = first->getReferenceCount();
    cache->addAnimation(first, "walk");
    EXPECT_EQ(first->getReferenceCount(), held + 1);
    EXPECT_EQ(cache->getAnimation("walk"), first);
    // Storing under a name in use replaces the entry, and the cache returns the reference it took
    // for the old one.
    cache->addAnimation(second, "walk");
    EXPECT_EQ(first->getReferenceCount(), held);
    EXPECT_EQ(cache->getAnimation("walk"), second);
    cache->addAnimation(second, "walk"); // storing the same one again keeps it alive
    EXPECT_EQ(cache->getAnimation("walk"), second);
    EXPECT_EQ(cache->getAnimation("run"), nullptr);
    first->release();
    AnimationCache::destroyInstance(); // releases "walk"; the leak check sees it gone
}

// Animate on sprites --------------------------------------------------------------------------------

class AnimateTest : public test::SpriteSceneTest {
protected:
    void SetUp() override {
        SpriteSceneTest::SetUp();
        // A failed assertion in the base SetUp() returns from that function only, so it has to be
        // checked for here. The manager then stays null, which TearDown() allows for.
        if (HasFatalFailure()) {
            return;
        }
        manager = new ActionManager();
        Texture2D* sheet = loadSheetTexture(test::QuadrantSheet::image(), "sheet.png");
        ASSERT_NE(sheet, nullptr);
        // Four generated frames across the top row of the sheet.
        for (int i = 0; i < 4; ++i) {
            spriteFrames.pushBack(
                SpriteFrame::createWithTexture(sheet, Rect(8.0f * static_cast<float>(i), 0.0f, 8.0f, 8.0f),
                                               false, Vec2(), Size(8.0f, 8.0f)));
        }
        // Lies at y 16, outside the top row, and is not in spriteFrames, so shownFrame() gives -1
        // while the sprite shows it.
        original = SpriteFrame::createWithTexture(sheet, Rect(0.0f, 16.0f, 8.0f, 8.0f), false, Vec2(),
                                                  Size(8.0f, 8.0f));
        sprite = Sprite::createWithSpriteFrame(original);
        ASSERT_NE(sprite, nullptr);
        sprite->setActionManager(manager);
    }
    // Actions still running are removed while the sprite is alive, and the frames are let go
    // before endFrame() and the base teardown. If SetUp() failed at the sprite, the null target is
    // ignored by the manager.
    void TearDown() override {
        if (manager) {
            manager->removeAllActionsFromTarget(sprite);
        }
        spriteFrames.clear();
        sprite = nullptr;
        endFrame();
        TS_SAFE_RELEASE(manager);
        SpriteSceneTest::TearDown();
    }

    /// Frames of the given delay units with the frame's index as user information when asked.
    Animation* animation(const std::vector<float>& units, float delayPerUnit, unsigned int loops,
                         bool withInfo = false) {
        RefVector<AnimationFrame*> frames;
        // The units are matched with the generated frames by index, so there may be at most four
        // of them.
        for (size_t i = 0; i < units.size(); ++i) {
            ValueMap info;
            if (withInfo) {
                info["index"] = Value(static_cast<int>(i));
            }
            frames.pushBack(AnimationFrame::create(spriteFrames.at(i), units[i], info));
        }
        return Animation::createWithAnimationFrames(frames, delayPerUnit, loops);
    }

    /// The index among the generated frames of the frame the sprite shows, -1 for another frame.
    int shownFrame() const { return static_cast<int>(spriteFrames.getIndex(sprite->getSpriteFrame())); }

    ActionManager* manager = nullptr;
    RefVector<SpriteFrame*> spriteFrames;
    // This pointer and the sprite's hold no reference of their own, unlike the vector above, so a
    // test must not use them past an endFrame() that drops the last one.
    SpriteFrame* original = nullptr;
    Sprite* sprite = nullptr;
};

// The animation has 4 units of 0.125 seconds, so a loop takes 0.5 seconds and the two loops 1
// second; unlike the animation's own duration, the action's includes the loops.
TEST_F(AnimateTest, ShowsEachFrameFromItsShareOfTheLoopAndRestartsEachLoop) {
    // Delay units 1, 2, 1: the frames start at 0, 0.25 and 0.75 of a loop; two loops of 0.5 s.
    Animate* animate = Animate::create(animation({1.0f, 2.0f, 1.0f}, 0.125f, 2));
    ASSERT_NE(animate, nullptr);
    EXPECT_FLOAT_EQ(animate->getDuration(), 1.0f);
    manager->addAction(animate, sprite, false);
    EXPECT_EQ(shownFrame(), -1); // nothing shown before the first step

    // The first step only begins at time 0, so step n shows time (n - 1) * 0.0625. Step 3 is at
    // 0.125 seconds, a quarter of the loop, where frame 1 begins; step 7 is at 0.375, three
    // quarters, where frame 2 begins; step 9 is at 0.5 and starts the second loop. Step 17 reaches
    // 1 second and ends on the last frame instead of going round again. These times are exact in
    // binary, so rounding does not blur the borders.
    const int expected[] = {0, 0, 1, 1, 1, 1, 2, 2, 0, 0, 1, 1, 1, 1, 2, 2, 2};
    for (size_t step = 0; step < std::size(expected); ++step) {
        manager->update(0.0625f);
        EXPECT_EQ(shownFrame(), expected[step]) << "step " << step + 1;
    }
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(sprite), 0);
    EXPECT_EQ(shownFrame(), 2); // without the restore flag the last frame stays
}

TEST_F(AnimateTest, TheSpriteDrawsEachFrameOfAGeneratedStripInTurn) {
    // Four solid 8 x 8 frames side by side, a quarter of a second each.
    const uint32_t colours[] = {test::kRed, test::kGreen, test::kBlue, test::kYellow};
    test::SheetImage strip(32, 8);
    for (int i = 0; i < 4; ++i) {
        strip.fill(8 * i, 0, 8, 8, colours[i]);
    }
    Texture2D* texture = loadSheetTexture(strip, "strip.png");
    ASSERT_NE(texture, nullptr);
    RefVector<AnimationFrame*> frames;
    for (int i = 0; i < 4; ++i) {
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(8.0f * float(i), 0.0f, 8.0f, 8.0f),
                                                            false, Vec2(), Size(8.0f, 8.0f));
        frames.pushBack(AnimationFrame::create(frame, 1.0f, ValueMap()));
    }
    // The sprite starts out with the last frame, yellow, so the red of the first pass proves that
    // the animation changed it.
    Sprite* shown = Sprite::createWithSpriteFrame(frames.at(3)->getSpriteFrame());
    ASSERT_NE(shown, nullptr);
    shown->setActionManager(manager);
    shown->setPositionVec(Vec2(20.0f, 20.0f));
    scene()->addChild(shown);
    manager->addAction(Animate::create(Animation::createWithAnimationFrames(frames, 0.25f, 1)), shown, false);

    // The first step starts the animation at its beginning; each later one moves a frame on.
    for (int i = 0; i < 4; ++i) {
        // The four steps show the times 0, 0.25, 0.5 and 0.75 of a one-second animation, which are
        // the starts of its four frames.
        manager->update(0.25f);
        renderScene();
        EXPECT_EQ(test::pixelAt(20, 20), colours[i])
            << "frame " << i << ": " << std::hex << test::pixelAt(20, 20);
    }
    // The action has reached 0.75 of its 1 second and is still running. TearDown() clears the
    // fixture's sprite alone, so this one has to be cleared here.
    manager->removeAllActionsFromTarget(shown);
}

// Two frames of 0.25 seconds last 0.5. The steps fall on 0, 0.25 and 0.5: the second shows frame
// 1, and the third completes the action, whose stop puts the original frame back.
TEST_F(AnimateTest, TheRestoreFlagShowsTheOriginalFrameAgainAtTheStop) {
    Animation* anim = animation({1.0f, 1.0f}, 0.25f, 1);
    anim->setRestoreOriginalFrame(true);
    manager->addAction(Animate::create(anim), sprite, false);
    manager->update(0.25f);
    manager->update(0.25f);
    EXPECT_EQ(shownFrame(), 1);
    manager->update(0.25f);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(sprite), 0);
    EXPECT_EQ(sprite->getSpriteFrame(), original);
}

TEST_F(AnimateTest, ALongStepAnnouncesEveryRemainingFrameInOrderAndFramesWithoutInfoSilently) {
    std::vector<int> announced;
    std::vector<Node*> targets;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // The dispatcher belongs to the director and is shared, so its former state is kept and
    // restored at the end.
    const bool wasEnabled = dispatcher->isEnabled();
    dispatcher->setEnabled(true); // the director enables it with its GL view, which the tests lack
    EventListenerCustom* listener =
        dispatcher->addCustomEventListener(AnimationFrame::kDisplayedNotification, [&](EventCustom* event) {
            const auto* info = static_cast<const AnimationFrame::DisplayedEventInfo*>(event->getUserData());
            targets.push_back(info->target);
            announced.push_back(info->userInfo->at("index").asInt());
        });
    Animation* anim = animation({1.0f, 1.0f, 1.0f, 1.0f}, 0.25f, 1, true);
    // Changing the frame inside the animation works because the action is created from it
    // afterwards.
    anim->getFrames().at(2)->setUserInfo(ValueMap()); // shown, not announced
    manager->addAction(Animate::create(anim), sprite, false);
    // The first step is at time 0 whatever its dt, so frame 0 alone is shown and announced.
    manager->update(0.1f);
    EXPECT_EQ(announced, (std::vector<int>{0}));
    // Frames 1, 2 and 3 are all passed in this one step. Each is gone through in order rather than
    // jumping to the last, so 1 and 3 are announced, while 2 has no user information and stays
    // silent.
    manager->update(5.0f); // straight to the end
    EXPECT_EQ(announced, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(targets, (std::vector<Node*>(3, sprite)));
    EXPECT_EQ(shownFrame(), 3);
    // The callback refers to local variables by reference, so the listener must be gone before the
    // test returns.
    dispatcher->removeEventListener(listener);
    dispatcher->setEnabled(wasEnabled);
}

// Both actions are made from the same source, which is not run itself. The reversed frames start
// at x 16, 8 and 0, and the fourth step, at 0.75 seconds, is the end and keeps the last of them.
TEST_F(AnimateTest, TheReverseShowsTheFramesBackwardsAndTheCloneForwards) {
    Animate* animate = Animate::create(animation({1.0f, 1.0f, 1.0f}, 0.25f, 1));
    Animate* reverse = animate->reverse();
    ASSERT_NE(reverse, nullptr);
    EXPECT_FLOAT_EQ(reverse->getDuration(), 0.75f);
    Animate* clone = animate->clone();
    ASSERT_NE(clone, nullptr);

    // The reverse shows clones of the frames: compare by rectangle.
    auto shownX = [this] { return sprite->getSpriteFrame()->getRect().origin.x; };
    manager->addAction(reverse, sprite, false);
    std::vector<float> xs;
    for (int i = 0; i < 4; ++i) {
        manager->update(0.25f);
        xs.push_back(shownX());
    }
    EXPECT_EQ(xs, (std::vector<float>{16.0f, 8.0f, 0.0f, 0.0f}));

    // The reversed action finished with its fourth step, so the clone has the sprite to itself.
    manager->addAction(clone, sprite, false);
    std::vector<int> shown;
    for (int i = 0; i < 4; ++i) {
        manager->update(0.25f);
        shown.push_back(shownFrame());
    }
    // The clone shares the original sprite frames, so their index can be looked up here.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 2}));
}

// A delay of 0 per unit makes the whole duration 0. The action still finishes and leaves the
// node's list, but the sprite keeps the frame it had.
TEST_F(AnimateTest, AnAnimationWithoutTimeShowsNoFrame) {
    manager->addAction(Animate::create(animation({1.0f, 1.0f}, 0.0f, 1)), sprite, false);
    manager->update(0.25f);
    manager->update(0.25f);
    EXPECT_EQ(sprite->getSpriteFrame(), original);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(sprite), 0);

    test::LogCapture capture;
    // A null animation gives a null action and a log message, so callers have to check the result
    // before adding it.
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    EXPECT_TRUE(capture.sawLineContaining("action: an animate needs an animation"));
}

} // namespace
} // namespace tessel
