// A timeline's jumps (binary search) and steps (the forward walk that enters passed event frames), seen
// through key frames that record what they are entered with and the progress they are applied at.
#include "editor-support/timeline/Timeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TimelineTestSupport.h"

namespace tessel::test {
namespace {

using mosaic::timeline::Timeline;
using Lines = std::vector<std::string>;

// All frames of a test write to one log, so its lines show the order of enters across frames.
// Applied progress is kept per frame instead and read through lastPercentOf.
class TimelineSearchTest : public TimelineTest {
protected:
    // Key frames at the indexes; those listed in passed are entered also when a step passes them.
    Timeline* timelineOf(const std::vector<unsigned>& indexes, const std::vector<unsigned>& passed = {}) {
        Timeline* timeline = Timeline::create();
        for (unsigned index : indexes) {
            const bool whenPassed = std::find(passed.begin(), passed.end(), index) != passed.end();
            RecordingFrame* frame = RecordingFrame::create(index, &log, whenPassed);
            // Keeps the order of creation, so position i belongs to the i-th index passed in. The
            // pointers are not retained here.
            frames.push_back(frame);
            timeline->addFrame(frame);
        }
        return timeline;
    }
    // The swap leaves the log empty, so each check sees only the enters since the previous call.
    // Tests also call it just to drop the lines of a preparatory step.
    Lines take() {
        Lines taken;
        taken.swap(log);
        return taken;
    }
    float lastPercentOf(size_t position) const {
        // Progress is never negative in these tests, so -1 marks a frame that was not applied and
        // cannot equal an expected value.
        return frames.at(position)->percents.empty() ? -1.0f : frames.at(position)->percents.back();
    }

    Lines log;
    std::vector<RecordingFrame*> frames;
};

TEST_F(TimelineSearchTest, ATimelineWithoutFramesIgnoresJumpsAndSteps) {
    Timeline* timeline = timelineOf({});
    timeline->gotoFrame(3);
    timeline->stepToFrame(4);
    EXPECT_EQ(timeline->getCurrentKeyFrame(), nullptr);
    EXPECT_TRUE(log.empty());
}

TEST_F(TimelineSearchTest, JumpsFindTheKeyFrameAndItsProgressAndEnterOnlyOnAChange) {
    Timeline* timeline = timelineOf({0, 10, 20});
    struct Jump {
        unsigned to;
        Lines entered;
        size_t applied; // position of the frame applied
        float percent;
    };
    // The rows build on each other. 15 lies halfway from 10 to 20; 12 goes back within the same
    // span, so only the progress changes, to 2 / 10; 25 is past the last key frame, which becomes
    // its own next with progress 0.
    const Jump jumps[] = {
        {15, {"enter 10 next 20 at 15"}, 1, 0.5f},
        {12, {}, 1, 0.2f},
        {25, {"enter 20 next 20 at 25"}, 2, 0.0f},
    };
    for (const Jump& jump : jumps) {
        timeline->gotoFrame(jump.to);
        EXPECT_EQ(take(), jump.entered) << "jump to " << jump.to;
        EXPECT_FLOAT_EQ(lastPercentOf(jump.applied), jump.percent) << "jump to " << jump.to;
    }
}

TEST_F(TimelineSearchTest, AJumpBeforeTheFirstKeyFrameEntersItAnewOnlyWhenComingFromItsSpanOrLater) {
    Timeline* timeline = timelineOf({5, 10});
    timeline->gotoFrame(2);
    EXPECT_EQ(take(), Lines{"enter 5 next 5 at 2"});
    // Before the first key frame the span runs from 0 to that frame's index, here 5, so frame 2
    // gives 2 / 5 = 0.4.
    EXPECT_EQ(timeline->getBetweenDuration(), 5);
    EXPECT_FLOAT_EQ(lastPercentOf(0), 0.4f);
    timeline->gotoFrame(3);
    EXPECT_TRUE(take().empty());

    timeline->gotoFrame(7);
    EXPECT_EQ(take(), Lines{"enter 5 next 10 at 7"});
    // Already the current key frame, and yet entered again: the play head left its span backwards.
    timeline->gotoFrame(3);
    EXPECT_EQ(take(), Lines{"enter 5 next 5 at 3"});
}

TEST_F(TimelineSearchTest, AStepOverEventFramesEntersEachWithItsOwnIndexThenTheNewKeyFrame) {
    Timeline* timeline = timelineOf({0, 5, 10, 15, 20}, {5, 10});
    // Enters the key frame at 0; the take that follows drops that line so the long step is seen
    // alone.
    timeline->stepToFrame(2);
    take();
    timeline->stepToFrame(18);
    // Frames 5 and 10 are only passed and report their own indexes, while 15 becomes the current
    // key frame and reports 18. Its progress is (18 - 15) / 5 = 0.6.
    EXPECT_EQ(take(), (Lines{"enter 5 next 10 at 5", "enter 10 next 15 at 10", "enter 15 next 20 at 18"}));
    EXPECT_FLOAT_EQ(lastPercentOf(3), 0.6f);
}

TEST_F(TimelineSearchTest, SteppingPastTheLastKeyFrameEntersItOnceAtItsOwnIndex) {
    Timeline* timeline = timelineOf({0, 10});
    timeline->stepToFrame(1);
    take();
    timeline->stepToFrame(12);
    // A step reports the last key frame's own index, 10, where a jump past the end reports the
    // frame jumped to.
    EXPECT_EQ(take(), Lines{"enter 10 next 10 at 10"});
    timeline->stepToFrame(13);
    timeline->stepToFrame(30);
    EXPECT_TRUE(take().empty());
    EXPECT_FLOAT_EQ(lastPercentOf(1), 0.0f);
}

TEST_F(TimelineSearchTest, StepsInsideTheCurrentSpanEnterNothingAndAdvanceTheProgress) {
    Timeline* timeline = timelineOf({0, 10});
    timeline->stepToFrame(0);
    EXPECT_EQ(take(), Lines{"enter 0 next 10 at 0"});
    for (unsigned f = 1; f < 10; ++f) {
        timeline->stepToFrame(f);
        EXPECT_FLOAT_EQ(lastPercentOf(0), float(f) / 10.0f);
    }
    EXPECT_TRUE(take().empty());
}

// The frame numbers fall below, between and above the unsorted indexes, and each jump is followed
// by a step. Which key frame gets chosen is left open; what counts is that the calls return and a
// key frame is current.
TEST_F(TimelineSearchTest, FramesOutOfOrderNeitherHangTheWalkNorIndexOutsideTheList) {
    Timeline* timeline = timelineOf({10, 3, 7, 1});
    for (unsigned f : {0u, 5u, 8u, 2u, 11u, 4u, 9u}) {
        timeline->gotoFrame(f);
        timeline->stepToFrame(f + 1);
    }
    EXPECT_NE(timeline->getCurrentKeyFrame(), nullptr);
}

TEST_F(TimelineSearchTest, AClonedTimelineHasTheTagAndEqualFramesButNoNodeOrAction) {
    Timeline* timeline = timelineOf({0, 4});
    timeline->setActionTag(7);
    frames[1]->setTweenType(12);
    frames[1]->setEasingParams({0.25f});
    Node* node = Node::create();
    // Set before cloning, since the check that the copy's frame has no node would prove nothing
    // otherwise.
    timeline->setNode(node);
    Timeline* copy = timeline->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getActionTag(), 7);
    ASSERT_EQ(copy->getFrames().size(), 2u);
    EXPECT_EQ(copy->getFrames().at(1)->getFrameIndex(), 4u);
    EXPECT_EQ(copy->getFrames().at(1)->getTweenType(), 12);
    EXPECT_EQ(copy->getFrames().at(1)->getEasingParams(), std::vector<float>{0.25f});
    EXPECT_EQ(copy->getFrames().at(1)->getNode(), nullptr);
    EXPECT_EQ(copy->getFrames().at(1)->getTimeline(), copy);
    EXPECT_EQ(copy->getActionTimeline(), nullptr);
    // The original's own getNode answers null even after setNode, so the node has to be looked for
    // on the frames, as done for the copy above.
    EXPECT_EQ(timeline->getNode(), nullptr);
}

TEST_F(TimelineSearchTest, RemovingAFrameClearsItsTimelineAndLeavesOthersAlone) {
    Timeline* timeline = timelineOf({0, 5, 9});
    RecordingFrame* stranger = RecordingFrame::create(3, &log);
    // Frames are created autoreleased; this reference, and the one taken on the removed frame
    // below, keep them usable whatever the timeline lets go. The releases at the end balance both.
    stranger->retain();
    timeline->removeFrame(stranger);
    EXPECT_EQ(timeline->getFrames().size(), 3u);
    // Makes the last frame the current one, so that removing it leaves the remembered position
    // past the end of the shorter list for the step to 2.
    timeline->stepToFrame(9);
    RecordingFrame* removed = frames[2];
    removed->retain();
    timeline->removeFrame(removed);
    EXPECT_EQ(removed->getTimeline(), nullptr);
    EXPECT_EQ(timeline->getFrames().size(), 2u);
    timeline->stepToFrame(2); // positions past the end are not read
    removed->release();
    stranger->release();
}

} // namespace
} // namespace tessel::test
