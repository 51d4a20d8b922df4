// The director's frame: event order around the scheduler, delta times, pause, stopped animation, scene
// switches at the next frame and the purge. Time comes from a fake clock; nothing here measures time.
#include "base/Director.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "renderer/GLProgramCache.h"
#include "renderer/RenderState.h"
#include "support/GlTestContext.h"

namespace tessel {
namespace {

// A director of its own per test; nodes still take their managers from the process-wide one.
class TestDirector : public Director {
public:
    TestDirector() { init(); }
};

class Tracked : public Ref {
public:
    explicit Tracked(bool* destroyed) : _destroyed(destroyed) {}
    ~Tracked() override { *_destroyed = true; }

private:
    bool* _destroyed;
};

constexpr int64_t kSecond = 1000000;

class DirectorMainLoopTest : public test::GlTest {
protected:
    void SetUp() override {
        Director::getInstance();
        // The first rendered scene loads the built-in programs once for the process: not a leak.
        test::GlTestContext::get();
        GLProgramCache::getInstance();
        // The test director's destructor destroys the configuration: start without one.
        Configuration::destroyInstance();
        GlTest::SetUp();
        director = new TestDirector();
        // Without a GL view the dispatcher stays off; these tests watch its events.
        director->getEventDispatcher()->setEnabled(true);
        director->setTimeSource([this](int64_t* outMicroseconds) {
            if (!clockWorks) {
                return false;
            }
            *outMicroseconds = nowMicroseconds;
            return true;
        });
        director->getScheduler()->schedulePerFrame(
            [this](float dt) {
                log.push_back("update");
                updateDeltas.push_back(dt);
                runningDuringUpdate.push_back(director->getRunningScene());
            },
            this, 0, false);
    }
    void TearDown() override {
        director->release();
        GlTest::TearDown();
    }
    void listenToFrameEvents() {
        for (const char* name :
             {Director::kEventBeforeFrame, Director::kEventBeforeUpdate, Director::kEventAfterUpdate,
              Director::kEventAfterVisit, Director::kEventAfterDraw, Director::kEventAfterSwap}) {
            director->getEventDispatcher()->addCustomEventListener(
                name, [this](EventCustom* event) { log.push_back(event->getEventName()); });
        }
    }
    // One display refresh at the given time (seconds).
    void frameAt(double seconds) {
        nowMicroseconds = static_cast<int64_t>(seconds * kSecond);
        director->mainLoop();
    }

    TestDirector* director = nullptr;
    int64_t nowMicroseconds = 10 * kSecond;
    bool clockWorks = true;
    std::vector<std::string> log;
    std::vector<float> updateDeltas;
    std::vector<Scene*> runningDuringUpdate;
};

TEST_F(DirectorMainLoopTest, AFrameDispatchesItsEventsAroundTheSchedulerUpdate) {
    listenToFrameEvents();
    director->runWithScene(Scene::create());
    frameAt(10.0);
    const std::vector<std::string> expected = {
        Director::kEventBeforeFrame, Director::kEventBeforeUpdate, "update",
        Director::kEventAfterUpdate, Director::kEventAfterVisit,   Director::kEventAfterDraw,
        Director::kEventAfterSwap};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(director->getTotalFrames(), 1u);
}

TEST_F(DirectorMainLoopTest, DeltaTimesFollowTheClockFromZeroAfterEachStart) {
    nowMicroseconds = 10 * kSecond;
    director->startAnimation();
    struct Step {
        const char* name;
        double atSeconds;
        float expectedDelta;
    };
    const Step steps[] = {
        {"the first frame after start", 10.5, 0.0f},
        {"a tenth of a second later", 10.6, 0.1f},
        {"the clock stepped backwards", 10.55, 0.0f},
        {"a stall of three seconds", 13.55, 3.0f},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        frameAt(step.atSeconds);
        EXPECT_NEAR(director->getDeltaTime(), step.expectedDelta, 1e-4f);
        EXPECT_GE(director->getDeltaTime(), 0.0f);
    }
    ASSERT_EQ(updateDeltas.size(), 4u);
    EXPECT_NEAR(updateDeltas[1], 0.1f, 1e-4f);

    // A clock that cannot be read gives 0 and leaves the last update alone.
    clockWorks = false;
    frameAt(20.0);
    EXPECT_EQ(director->getDeltaTime(), 0.0f);
    clockWorks = true;
    frameAt(13.75);
    EXPECT_NEAR(director->getDeltaTime(), 0.2f, 1e-4f);

    // A new interval while running restarts the animation: the next delta is 0 again.
    director->setAnimationInterval(1.0f / 30.0f);
    frameAt(14.5);
    EXPECT_EQ(director->getDeltaTime(), 0.0f);
}

TEST_F(DirectorMainLoopTest, PauseKeepsDrawingAtAQuarterSecondWithoutUpdatesAndResumeStartsFromZero) {
    director->runWithScene(Scene::create());
    frameAt(10.0);
    const float interval = director->getAnimationInterval();
    director->pause();
    EXPECT_TRUE(director->isPaused());
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 0.25f);
    director->pause();
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 0.25f) << "a second pause must keep the saved interval";
    frameAt(10.25);
    frameAt(10.5);
    EXPECT_EQ(updateDeltas.size(), 1u) << "the scheduler ran while paused";
    EXPECT_EQ(director->getTotalFrames(), 3u) << "paused frames are still drawn";

    director->resume();
    EXPECT_FALSE(director->isPaused());
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), interval);
    frameAt(12.0);
    ASSERT_EQ(updateDeltas.size(), 2u);
    EXPECT_EQ(updateDeltas[1], 0.0f);
}

TEST_F(DirectorMainLoopTest, AStoppedAnimationNeitherDrawsNorClearsThePool) {
    director->startAnimation();
    frameAt(10.0);
    director->stopAnimation();
    EXPECT_TRUE(director->isAnimationStopped());
    bool destroyed = false;
    (new Tracked(&destroyed))->autorelease();
    frameAt(10.1);
    frameAt(10.2);
    EXPECT_FALSE(destroyed) << "the stopped main loop cleared the autorelease pool";
    EXPECT_EQ(director->getTotalFrames(), 1u);
    EXPECT_EQ(updateDeltas.size(), 1u);

    director->startAnimation();
    frameAt(10.3);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(director->getTotalFrames(), 2u);
    EXPECT_EQ(director->getDeltaTime(), 0.0f);
}

TEST_F(DirectorMainLoopTest, ScenesTakeOverAtTheNextFrameAfterTheSchedulerRan) {
    Scene* first = Scene::create();
    // Kept past the switch, which releases it, to see that it exited.
    first->retain();
    director->runWithScene(first);
    EXPECT_EQ(director->getRunningScene(), nullptr);
    frameAt(10.0);
    EXPECT_EQ(director->getRunningScene(), first);
    EXPECT_TRUE(first->isRunning());

    // Made within the frame that hands it over, as the pool is cleared at every frame's end.
    Scene* second = Scene::create();
    director->replaceScene(second);
    EXPECT_EQ(director->getRunningScene(), first);
    frameAt(10.1);
    EXPECT_EQ(director->getRunningScene(), second);
    EXPECT_FALSE(first->isRunning());
    const std::vector<Scene*> expected = {nullptr, first};
    EXPECT_EQ(runningDuringUpdate, expected);
    first->release();
}

TEST_F(DirectorMainLoopTest, APurgeRequestEndsEveryScene) {
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    frameAt(10.0);
    // The purge releases the director; this reference keeps it for the checks and the fixture.
    director->retain();
    director->end();
    frameAt(10.1);
    EXPECT_FALSE(director->isPurgeRequested());
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_TRUE(director->getSceneStack().empty());
    EXPECT_TRUE(director->isAnimationStopped());
    EXPECT_EQ(director->getReferenceCount(), 1u);
    EXPECT_EQ(director->getTotalFrames(), 1u);
    // The purge dropped the process-wide caches that existed before the test: make them again.
    RenderState::initialize();
    GLProgramCache::getInstance();
    Configuration::destroyInstance();
}

} // namespace
} // namespace tessel
