// Movements played through the armature's animation, driven by exact 1/60 s scheduler steps: the
// updates in which movement events arrive, frame events in order and exactly once (also when a listener
// plays another movement), speed, lists, jumps and the indexes outside the lists.
#include "editor-support/armature/ArmatureAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ArmatureSceneTest.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "base/TextJoin.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/BaseData.h"
#include "editor-support/armature/Bone.h"
#include "editor-support/armature/Tween.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

using mosaic::Armature;
using mosaic::ArmatureAnimation;
using mosaic::MovementEventType;

// One received event. The defaulted equality lets whole vectors be compared with EXPECT_EQ.
struct Heard {
    // The fixture's update counter at the moment of arrival; 0 means inside play, before a step
    // has run.
    int update;
    std::string what; // "START walk", "COMPLETE walk", "LOOP_COMPLETE walk", "frame hit 0 3"
    bool operator==(const Heard& other) const = default;
};

// GoogleTest prints mismatching events through this operator. It has to stay in the namespace of
// Heard to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Heard& h) {
    return out << "{" << h.update << ", " << h.what << "}";
}

// Whatever is neither START nor COMPLETE is printed as LOOP_COMPLETE, so a further event type
// would need a case of its own.
const char* typeName(MovementEventType type) {
    switch (type) {
    case mosaic::START:
        return "START";
    case mosaic::COMPLETE:
        return "COMPLETE";
    default:
        return "LOOP_COMPLETE";
    }
}

class ArmatureAnimationTest : public ArmatureSceneTest {
protected:
    // A one-bone armature "walker" with the given movements (no sheet: the bone shows nothing).
    Armature* walker(std::vector<rig::Movement> movements) {
        // The data is loaded before the armature is created by name, and the listeners are
        // attached before it is returned, so events that arrive inside a later play call are heard
        // too.
        rig::File file;
        file.armatures = {oneBone("walker", {}, std::move(movements))};
        load(file);
        Armature* armature = addArmature("walker");
        listen(armature);
        return armature;
    }
    // Both callbacks append to the same list, so heard keeps frame and movement events in the
    // order they arrived relative to each other. They capture the fixture, which has to outlive
    // their last call.
    void listen(Armature* armature) {
        armature->getAnimation()->setMovementEventCallFunc(
            [this](Armature*, MovementEventType type, const std::string& name) {
                heard.push_back({updates, std::string(typeName(type)) + " " + name});
            });
        armature->getAnimation()->setFrameEventCallFunc(
            [this](mosaic::Bone*, const std::string& name, int origin, int current) {
                heard.push_back({updates, tessel::joinText("frame ", name, " ", origin, " ", current)});
            });
    }
    // The counter goes up before the step, so events of the first step carry 1 and 0 is left for
    // those that arrive before it.
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            ++updates;
            step(1);
        }
    }

    int updates = 0;
    std::vector<Heard> heard;
};

// duration is the length of one pass in frames, and durationTo the number of blend-in updates
// before it. Without explicit frames the movement has a single key frame at 0.
rig::Movement walkOf(int duration, int durationTo, bool loop, std::vector<rig::Frame> frames = {keyAt(0)}) {
    rig::Movement walk = movementOf("walk", duration, std::move(frames));
    walk.durationTo = durationTo;
    walk.loop = loop;
    return walk;
}

TEST_F(ArmatureAnimationTest, AMovementPlayedOnceStartsAfterItsBlendInAndCompletesAPassLater) {
    Armature* armature = walker({walkOf(20, 5, false)});
    armature->getAnimation()->play("walk");
    run(40);
    // The blend-in takes 5 updates and the pass 20, so the end falls on 5 + 20 = 25. The 15
    // updates after that add nothing, which shows that completion is reported once.
    EXPECT_EQ(heard, (std::vector<Heard>{{5, "START walk"}, {25, "COMPLETE walk"}}));
    EXPECT_TRUE(armature->getAnimation()->isComplete());
}

TEST_F(ArmatureAnimationTest, ALoopingMovementStartsOnceAndCompletesEveryPassButNeverEnds) {
    Armature* armature = walker({walkOf(20, 5, true)});
    armature->getAnimation()->play("walk");
    run(50);
    // The blend-in is not repeated: passes end 20 updates apart, at 25 and 45, and the next end at
    // 65 lies beyond the 50 updates run.
    EXPECT_EQ(heard, (std::vector<Heard>{
                         {5, "START walk"}, {25, "LOOP_COMPLETE walk"}, {45, "LOOP_COMPLETE walk"}}));
}

TEST_F(ArmatureAnimationTest, WithoutBlendInTheMovementStartsInThePlayItself) {
    Armature* armature = walker({walkOf(20, 0, false)});
    armature->getAnimation()->play("walk");
    // No step has run yet, so the event carries update 0: it was delivered before play returned.
    EXPECT_EQ(heard, (std::vector<Heard>{{0, "START walk"}}));
}

TEST_F(ArmatureAnimationTest, FrameEventsArriveInFrameOrderBeforeTheMovementEventsOfTheirUpdate) {
    std::vector<rig::Frame> frames;
    for (int i = 0; i <= 3; ++i) {
        // The key frames lie at 0, 2, 4 and 6 and carry the events a, b, c and d.
        rig::Frame f = keyAt(i * 2);
        f.event = std::string(1, char('a' + i));
        frames.push_back(f);
    }
    Armature* armature = walker({walkOf(11, 0, false, frames)});
    armature->getAnimation()->play("walk");
    // Drops what play itself reported, so the lists below hold just what the updates bring.
    heard.clear();
    // One update of 7 frames passes the key frames at 2, 4 and 6: one event each, in order.
    ++updates;
    // The scheduler is driven directly because run takes steps of one frame; the counter is
    // therefore raised by hand.
    Director::getInstance()->getScheduler()->update(7 * kFrame);
    // The first number is the key frame's own index. The second is 6 for all three events, since
    // they are reported from the same update.
    EXPECT_EQ(heard, (std::vector<Heard>{{1, "frame b 2 6"}, {1, "frame c 4 6"}, {1, "frame d 6 6"}}));
    heard.clear();
    run(6);
    // The movement stands at 7 of 11 frames after update 1, so four more single steps end it in
    // update 5. The sixth step shows that nothing follows.
    EXPECT_EQ(heard, (std::vector<Heard>{{5, "COMPLETE walk"}})) << "no key frame reports twice";
}

TEST_F(ArmatureAnimationTest, ALoopReportsTheLastAndTheFirstKeyFrameOnceEachAtTheWrap) {
    rig::Frame first = keyAt(0);
    first.event = "first";
    rig::Frame last = keyAt(10);
    last.event = "last";
    rig::Movement walk = walkOf(11, 0, true, {first, last});
    Armature* armature = walker({walk});
    armature->getAnimation()->play("walk");
    heard.clear();
    // A pass is 11 frames long, so 12 steps cross the wrap once, from the last key frame at 10 to
    // the first at 0.
    run(12);
    std::vector<std::string> frames;
    for (const Heard& h : heard) {
        if (h.what.rfind("frame", 0) == 0) {
            // "frame " is 6 characters long, so the search from 6 finds the space after the event
            // name. This cuts "frame last 10 10" down to "frame last", because the test is about
            // names and order and not about the indexes.
            frames.push_back(h.what.substr(0, h.what.find(' ', 6)));
        }
    }
    EXPECT_EQ(frames, (std::vector<std::string>{"frame last", "frame first"}));
}

TEST_F(ArmatureAnimationTest, AListenerThatPlaysAnotherMovementStillGetsEveryEventOnceInOrder) {
    rig::File file;
    rig::Armature pair;
    pair.name = "pair";
    rig::Movement a;
    a.name = "a";
    a.duration = 10;
    a.durationTo = 0;
    a.loop = false;
    for (const char* boneName : {"left", "right"}) {
        rig::Bone bone;
        bone.name = boneName;
        pair.bones.push_back(bone);
        rig::MovementBone keys;
        keys.name = boneName;
        rig::Frame f = keyAt(0);
        f.event = tessel::joinText("hit-", boneName);
        keys.frames = {f};
        a.bones.push_back(keys);
    }
    // Copied once a is complete, so b has keys for the same two bones. Its events are cleared
    // below, which leaves START b as the one event it can add here.
    rig::Movement b = a;
    b.name = "b";
    for (rig::MovementBone& keys : b.bones) {
        keys.frames[0].event.clear();
    }
    pair.movements = {a, b};
    file.armatures = {pair};
    load(file);
    Armature* armature = addArmature("pair");
    std::vector<std::string> got;
    ArmatureAnimation* animation = armature->getAnimation();
    animation->setFrameEventCallFunc([&](mosaic::Bone*, const std::string& name, int, int) {
        got.push_back(name);
        // Limited to the first event, so b is played once and not again for each event that
        // follows.
        if (got.size() == 1) {
            animation->play("b");
        }
    });
    animation->setMovementEventCallFunc([&](Armature*, MovementEventType type, const std::string& name) {
        got.push_back(typeName(type) + (tessel::joinText(" ", name)));
    });
    animation->play("a");
    // No step is run: the four events arrive within play("a"), including those caused by the
    // nested play. The assert guards the indexing below.
    ASSERT_EQ(got.size(), 4u);
    // The two bones' order is the dictionary's; the rest is fixed.
    EXPECT_EQ(got[0].rfind("hit-", 0), 0u);
    EXPECT_EQ(got[1].rfind("hit-", 0), 0u);
    EXPECT_NE(got[0], got[1]);
    // START a was still waiting when the listener played b, and it is neither dropped nor
    // overtaken: START b goes behind it.
    EXPECT_EQ(got[2], "START a");
    EXPECT_EQ(got[3], "START b");
    EXPECT_EQ(animation->getQueuedEventCount(), 0u);
    EXPECT_EQ(animation->getCurrentMovementID(), "b");
}

TEST_F(ArmatureAnimationTest, EventsAreQueuedOnlyForAListener) {
    Armature* armature = walker({walkOf(5, 0, true)});
    ArmatureAnimation* animation = armature->getAnimation();
    mosaic::Bone* bone = armature->getBone("bone");
    animation->setFrameEventCallFunc(nullptr);
    animation->setMovementEventCallFunc(nullptr);
    // The events are raised by hand without playing a movement, so the queue holds nothing but
    // what these calls add.
    animation->frameEvent(bone, "hit", 0, 0);
    animation->movementEvent(armature, mosaic::START, "walk");
    EXPECT_EQ(animation->getQueuedEventCount(), 0u);
    listen(armature);
    animation->frameEvent(bone, "hit", 0, 0);
    animation->movementEvent(armature, mosaic::START, "walk");
    // Raising an event just queues it; the listeners hear it in the next update, which also
    // empties the queue.
    EXPECT_EQ(animation->getQueuedEventCount(), 2u);
    run(1);
    EXPECT_EQ(animation->getQueuedEventCount(), 0u);
    // Exactly two entries: the pair raised while nobody listened was not kept for later.
    EXPECT_EQ(heard, (std::vector<Heard>{{1, "frame hit 0 0"}, {1, "START walk"}}));
}

TEST_F(ArmatureAnimationTest, AJumpReportsNoFrameEvents) {
    std::vector<rig::Frame> frames = {keyAt(0), keyAt(4), keyAt(8)};
    // The event sits on the key frame at 4, which both the jump to 6 and the one to 5 leave behind
    // them.
    frames[1].event = "skipped";
    Armature* armature = walker({walkOf(10, 0, false, frames)});
    armature->getAnimation()->play("walk");
    heard.clear();
    armature->getAnimation()->gotoAndPlay(6);
    EXPECT_TRUE(heard.empty());
    armature->getAnimation()->gotoAndPause(5);
    run(5);
    EXPECT_TRUE(heard.empty()) << "paused";
    // Five updates have passed since gotoAndPause(5), and the index has not moved.
    EXPECT_EQ(armature->getAnimation()->getCurrentFrameIndex(), 5);
}

TEST_F(ArmatureAnimationTest, AFrameOfMoreThanASecondIsDropped) {
    Armature* armature = walker({walkOf(20, 0, false)});
    armature->getAnimation()->play("walk");
    const float before = armature->getAnimation()->getCurrentFrame();
    // 1.5 seconds would be 90 frames, far beyond the end of this movement. The step is dropped
    // whole and not shortened, so both the animation and the bone's tween stay where they were.
    Director::getInstance()->getScheduler()->update(1.5f);
    EXPECT_EQ(armature->getAnimation()->getCurrentFrame(), before);
    EXPECT_EQ(armature->getBone("bone")->getTween()->getCurrentFrame(), 0.0f);
}

TEST_F(ArmatureAnimationTest, TheSpeedScaleReachesEveryTweenAndChildArmature) {
    rig::Armature inner = oneBone("inner", {}, {movementOf("idle", 4, {keyAt(0)})});
    rig::Armature outer;
    outer.name = "outer";
    rig::Bone holder;
    holder.name = "holder";
    holder.displays = {rig::Display::armature("inner")};
    outer.bones = {holder};
    // The keys are given to the bone "holder", whose tween and child armature are checked below.
    rig::Movement slow = movementOf("slow", 20, {keyAt(0), keyAt(10)}, "holder");
    slow.scale = 0.5f;
    outer.movements = {slow};
    rig::File file;
    file.armatures = {inner, outer};
    load(file);
    Armature* armature = addArmature("outer");
    ArmatureAnimation* animation = armature->getAnimation();
    animation->play("slow");
    EXPECT_EQ(animation->getProcessScale(), 0.5f);
    animation->setSpeedScale(2.0f);
    // The process scale is the speed scale times the movement's own scale: 1 * 0.5 at first, then
    // 2 * 0.5 = 1.
    EXPECT_EQ(animation->getProcessScale(), 1.0f);
    mosaic::Bone* bone = armature->getBone("holder");
    EXPECT_EQ(bone->getTween()->getProcessScale(), 1.0f);
    ASSERT_NE(bone->getChildArmature(), nullptr);
    // The child receives the product 1 and not the raw speed of 2, so it runs in time with the
    // movement that holds it.
    EXPECT_EQ(bone->getChildArmature()->getAnimation()->getSpeedScale(), 1.0f);
}

TEST_F(ArmatureAnimationTest, ListsPlayEachMovementOnceInTurnAndLoopWhenAsked) {
    const struct {
        bool loop;
        std::vector<std::string> starts;
    } rows[] = {
        {false, {"START a", "START b"}},
        {true, {"START a", "START b", "START a", "START b"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.loop);
        rig::File file;
        file.armatures = {
            oneBone("lister", {}, {movementOf("a", 3, {keyAt(0)}), movementOf("b", 3, {keyAt(0)})})};
        // Both rows define an armature named "lister", so they are loaded from files of different
        // names and unloaded again at the end of the row.
        load(file, {}, row.loop ? "looped" : "once");
        Armature* armature = addArmature("lister");
        std::vector<std::string> starts;
        armature->getAnimation()->setMovementEventCallFunc(
            [&](Armature*, MovementEventType type, const std::string& name) {
                if (type == mosaic::START) {
                    starts.push_back(tessel::joinText("START ", name));
                }
            });
        armature->getAnimation()->playWithNames({"a", "b"}, -1, row.loop);
        // Three movements of 3 frames take 9 steps, so the fourth start of the looping list falls
        // within the 11, while a fifth would need 12.
        step(11);
        EXPECT_EQ(starts, row.starts);
        // The callback refers to this iteration's starts, so the armature leaves the scene before
        // that vector goes out of scope.
        armature->removeFromParent();
        unload(folder.file(std::string(row.loop ? "looped" : "once") + ".ExportJson"));
    }
}

TEST_F(ArmatureAnimationTest, IndexesOutsideTheMovementsPlayNothing) {
    Armature* armature = walker({walkOf(20, 0, false)});
    ArmatureAnimation* animation = armature->getAnimation();
    LogCapture log;
    // The armature has one movement, so 0 is the one valid index; 1 is the first past the end and
    // -1 lies before it.
    animation->playWithIndex(1);
    EXPECT_TRUE(log.sawLineContaining("has no movement 1"));
    animation->playWithIndex(-1);
    EXPECT_TRUE(log.sawLineContaining("has no movement -1"));
    // Index 0 is valid, but the 4 beside it makes the whole list play nothing: no START is heard
    // and the current movement stays empty.
    animation->playWithIndexes({0, 4});
    EXPECT_TRUE(log.sawLineContaining("has no movement 4"));
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(animation->getCurrentMovementID(), "");
    animation->playWithNames({}, -1, true);
    EXPECT_TRUE(heard.empty()) << "an empty list plays nothing";
    // The refused calls leave the animation usable, and a valid index starts its movement at once.
    animation->playWithIndex(0);
    EXPECT_EQ(heard, (std::vector<Heard>{{0, "START walk"}}));
}

TEST_F(ArmatureAnimationTest, AJumpInAMovementOfOneFrameStaysOnIt) {
    Armature* armature = walker({walkOf(1, 0, false, {keyAt(0, rig::Transform{}.at(3, 4))})});
    armature->getAnimation()->play("walk");
    armature->getAnimation()->gotoAndPlay(0);
    run(2);
    EXPECT_EQ(armature->getBone("bone")->getWorldInfo()->x, 3.0f);
    // A single frame leaves no span between first and last, and a progress computed as 0 / 0 would
    // be NaN. The check on x shows that the bone still takes the pose of its one key frame.
    EXPECT_FALSE(std::isnan(armature->getAnimation()->getCurrentPercent()));
}

} // namespace
} // namespace tessel::test
