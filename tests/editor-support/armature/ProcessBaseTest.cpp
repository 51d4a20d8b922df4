// The playback clock: how one step advances, which steps it drops, and how a jump leaves blend-in.
#include "editor-support/armature/ProcessBase.h"

#include <gtest/gtest.h>

namespace mosaic {
namespace {

// Steps the playback clock by hand, mostly in ticks of a sixtieth of a second, and checks its
// frame, percentage and state. The Clock subclass opens up protected fields so that a test can set
// a duration or mode directly. A test sets the movement's raw duration, calls play with the length
// of the phase, and then update once for each tick. An update that the clock accepts also runs the
// handler, so the run count separates a dropped step from one that left the frame at 0.
constexpr float kFrame = 1.0f / 60.0f;

// A clock whose duration and mode the test sets, counting the handler's runs.
class Clock : public ProcessBase {
public:
    void setRawDuration(int frames) { _rawDuration = frames; }
    void setLoopType(int mode) { _loopType = mode; }
    void setDurationTween(int frames) { _durationTween = frames; }
    int handlerRuns = 0;

protected:
    void updateHandler() override { ++handlerRuns; }
};

// The raw duration is set so that it cannot be the reason for standing still: the clock does not
// move because it has not been played.
TEST(ProcessBase, AFreshClockIsCompleteAndPausedAndDoesNotAdvance) {
    Clock clock;
    clock.setRawDuration(10);
    EXPECT_TRUE(clock.isComplete());
    EXPECT_TRUE(clock.isPause());
    EXPECT_FALSE(clock.isPlaying());
    EXPECT_EQ(clock.getLoopType(), LOOP_BACK);
    clock.update(kFrame);
    EXPECT_EQ(clock.getCurrentFrame(), 0.0f);
    EXPECT_EQ(clock.handlerRuns, 0);
}

TEST(ProcessBase, StepsAdvanceByScaledFramesOrAreDropped) {
    struct Row {
        const char* name;
        int rawDuration;
        int durationTo;
        float scale;
        int steps;
        float dt;
        float frame;
        float percent;
        int handlerRuns;
    };
    // The frame grows by dt * 60 * scale, and the percentage is that progress over the phase. In
    // the wrap row 7 steps of 1.5 make 10.5 in a phase of 10: the frame wraps to 0.5 while the
    // percentage stays 10.5 / 10 = 1.05. A phase of 0 frames gives 1 directly, with nothing to
    // divide by.
    const Row rows[] = {
        {"one frame of a ten-frame phase", 20, 10, 1.0f, 1, kFrame, 1.0f, 0.1f, 1},
        {"double speed", 20, 10, 2.0f, 1, kFrame, 2.0f, 0.2f, 1},
        {"the step past the phase's end: the frame wraps, the percent does not", 20, 10, 1.5f, 7, kFrame,
         0.5f, 1.05f, 7},
        {"a phase of no frames ends at once", 20, 0, 1.0f, 1, kFrame, 0.0f, 1.0f, 1},
        {"a frame longer than a second is dropped", 20, 10, 1.0f, 1, 1.5f, 0.0f, 0.0f, 0},
        {"exactly one second still counts", 100, 90, 1.0f, 1, 1.0f, 60.0f, 60.0f / 90.0f, 1},
        {"a movement without duration never advances", 0, 10, 1.0f, 3, kFrame, 0.0f, 0.0f, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Clock clock;
        clock.setRawDuration(row.rawDuration);
        clock.play(row.durationTo, 0, 1, 0);
        clock.setProcessScale(row.scale);
        for (int i = 0; i < row.steps; ++i) {
            clock.update(row.dt);
        }
        EXPECT_NEAR(clock.getCurrentFrame(), row.frame, 1e-4f);
        EXPECT_NEAR(clock.getCurrentPercent(), row.percent, 1e-5f);
        EXPECT_EQ(clock.handlerRuns, row.handlerRuns);
    }
}

TEST(ProcessBase, PauseHoldsTheClockAndResumeLetsItGo) {
    Clock clock;
    clock.setRawDuration(20);
    clock.play(10, 0, 1, 0);
    clock.update(kFrame);
    clock.pause();
    EXPECT_FALSE(clock.isPlaying());
    clock.update(kFrame);
    EXPECT_EQ(clock.getCurrentFrame(), 1.0f);
    clock.resume();
    EXPECT_TRUE(clock.isPlaying());
    // The clock goes on from frame 1 to 2: the step made while paused is lost, not caught up on.
    clock.update(kFrame);
    EXPECT_EQ(clock.getCurrentFrame(), 2.0f);
    clock.stop();
    EXPECT_TRUE(clock.isComplete());
    clock.update(kFrame);
    EXPECT_EQ(clock.getCurrentFrame(), 2.0f);
}

TEST(ProcessBase, AJumpLeavesBlendInForTheMainModeAndMakesThePhaseOnePass) {
    const struct {
        int before;
        int after;
    } rows[] = {{ONCE_BLEND_IN, ONCE},
                {LOOP_BLEND_IN, LOOP},
                {ONCE, ONCE},
                {LOOP, LOOP},
                {SINGLE_FRAME, SINGLE_FRAME}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.before);
        Clock clock;
        clock.play(5, 0, 1, 0);
        // Mode and tween length are set after play, so they are what the jump finds. The two
        // blend-in modes drop to their main mode, the other three stay, and the next frame index
        // becomes the tween length of 30.
        clock.setLoopType(row.before);
        clock.setDurationTween(30);
        clock.gotoFrame(7);
        EXPECT_EQ(clock.getLoopType(), row.after);
        EXPECT_EQ(clock.getNextFrameIndex(), 30);
    }
}

TEST(ProcessBase, TheCurrentFrameIndexTruncatesTheProgressOverTheMovement) {
    Clock clock;
    // Eleven frames have the indexes 0 to 10, so the progress is scaled by 10. Scaling by the
    // duration itself would give 0.55 * 11 = 6.05 and index 6, which the expected 5 rules out.
    clock.setRawDuration(11);
    clock.play(20, 0, 1, 0);
    for (int i = 0; i < 11; ++i) {
        clock.update(kFrame);
    }
    // 11 of 20 frames: 0.55 of frames 0..10 is 5.5, truncated.
    EXPECT_EQ(clock.getCurrentFrameIndex(), 5);
}

} // namespace
} // namespace mosaic
