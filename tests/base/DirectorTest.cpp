#include "base/Director.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/Action.h"
#include "2d/ActionManager.h"
#include "2d/Scene.h"
#include "base/Configuration.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Scheduler.h"
#include "support/LogCapture.h"
#include "support/TesselTest.h"

namespace tessel {
namespace {

// A director of its own for each test, so that scene switches and matrix changes leave the process-wide
// one alone. Nodes still take their managers from the process-wide director.
class TestDirector : public Director {
public:
    TestDirector() { init(); }
};

class LoggingScene : public Scene {
public:
    static LoggingScene* create(const std::string& name, std::vector<std::string>* log) {
        auto* scene = new LoggingScene(name, log);
        scene->init();
        scene->autorelease();
        return scene;
    }
    void onEnter() override {
        note("enter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        note("enterDone");
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        note("exitStart");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        note("exit");
        Scene::onExit();
    }
    void cleanup() override {
        note("cleanup");
        Scene::cleanup();
    }

private:
    LoggingScene(const std::string& name, std::vector<std::string>* log) : _log(log) { setName(name); }
    void note(const char* what) { _log->push_back(std::string(what) + " " + getName()); }
    std::vector<std::string>* _log;
};

class DirectorTest : public test::TesselTest {
protected:
    void SetUp() override {
        Director::getInstance();
        // A director reads the configuration and its destructor destroys it: start without one, so that
        // the count of live objects matches at the end and no other suite finds one left over.
        Configuration::destroyInstance();
        TesselTest::SetUp();
        director = new TestDirector();
    }
    void TearDown() override {
        // Leaves the running scene and the stack to the director's destructor.
        director->release();
        TesselTest::TearDown();
    }
    Scene* scene(const std::string& name) { return LoggingScene::create(name, &log); }
    // The switch a frame makes when a scene is pending.
    void nextFrame() {
        if (director->getNextScene()) {
            director->setNextScene();
        }
    }
    TestDirector* director = nullptr;
    std::vector<std::string> log;
};

TEST_F(DirectorTest, ActionsStepBeforeEveryOtherPerFrameUpdate) {
    Director* shared = Director::getInstance();
    class Probe : public Node {
    public:
        static Probe* create() {
            auto* probe = new Probe();
            probe->init();
            probe->autorelease();
            return probe;
        }
        void update(float) override { stepsSeenByUpdate.push_back(action->steps); }
        struct Stepper : Action {
            bool isDone() const override { return false; }
            void step(float) override { ++steps; }
            int steps = 0;
        };
        Stepper* action = nullptr;
        std::vector<int> stepsSeenByUpdate;
    };
    Probe* probe = Probe::create();
    probe->onEnter();
    probe->action = new Probe::Stepper();
    probe->runAction(probe->action);
    probe->action->release();
    probe->scheduleUpdateWithPriority(Scheduler::kPriorityNonSystemMin);
    shared->getScheduler()->update(0.1f);
    shared->getScheduler()->update(0.1f);
    EXPECT_EQ(probe->stepsSeenByUpdate, (std::vector<int>{1, 2}));
    probe->onExit();
    probe->cleanup();
}

TEST_F(DirectorTest, MatrixStacksPushLoadMultiplyAndPop) {
    Mat4 move;
    Mat4::createTranslation(1, 2, 3, &move);
    Mat4 scale;
    Mat4::createScale(2, 2, 2, &scale);
    for (MatrixStackType type :
         {MatrixStackType::ModelView, MatrixStackType::Projection, MatrixStackType::Texture}) {
        SCOPED_TRACE(static_cast<int>(type));
        EXPECT_EQ(director->getMatrix(type), Mat4::IDENTITY);
        director->loadMatrix(type, move);
        director->pushMatrix(type);
        EXPECT_EQ(director->getMatrix(type), move); // push copies the top
        director->multiplyMatrix(type, scale);
        EXPECT_EQ(director->getMatrix(type), move * scale);
        director->loadIdentityMatrix(type);
        EXPECT_EQ(director->getMatrix(type), Mat4::IDENTITY);
        director->popMatrix(type);
        EXPECT_EQ(director->getMatrix(type), move);
    }
    // The stacks are separate.
    director->loadMatrix(MatrixStackType::Projection, scale);
    EXPECT_EQ(director->getMatrix(MatrixStackType::ModelView), move);

    // An unknown stack is ignored and reads as the model-view top.
    const auto unknown = static_cast<MatrixStackType>(7);
    director->loadMatrix(unknown, scale);
    director->pushMatrix(unknown);
    director->popMatrix(unknown);
    EXPECT_EQ(director->getMatrix(unknown), move);

    director->initMatrixStack();
    EXPECT_EQ(director->getMatrix(MatrixStackType::ModelView), Mat4::IDENTITY);
}

TEST_F(DirectorTest, AnUnbalancedPopIsLoggedAndKeepsTheLastMatrix) {
    test::LogCapture capture;
    Mat4 move;
    Mat4::createTranslation(1, 2, 3, &move);
    director->loadMatrix(MatrixStackType::ModelView, move);
    director->popMatrix(MatrixStackType::ModelView);
    EXPECT_TRUE(capture.sawLineContaining("director: popMatrix of stack 0 without a matching pushMatrix"));
    EXPECT_EQ(director->getMatrix(MatrixStackType::ModelView), move);
}

TEST_F(DirectorTest, RunsPushesAndPopsScenesWithTheirLifecycleCalls) {
    Scene* first = scene("first");
    director->runWithScene(first);
    EXPECT_EQ(director->getNextScene(), first);
    EXPECT_EQ(director->getRunningScene(), nullptr); // only at the next frame's switch
    nextFrame();
    EXPECT_EQ(director->getRunningScene(), first);
    EXPECT_TRUE(first->isRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"enter first", "enterDone first"}));

    // The covered scene exits without cleanup and stays on the stack.
    log.clear();
    Scene* second = scene("second");
    director->pushScene(second);
    nextFrame();
    EXPECT_EQ(
        log, (std::vector<std::string>{"exitStart first", "exit first", "enter second", "enterDone second"}));
    EXPECT_EQ(director->getSceneStack().size(), 2u);

    // Popping cleans the pushed scene up and enters the covered one again.
    log.clear();
    director->popScene();
    EXPECT_EQ(director->getNextScene(), first);
    nextFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"exitStart second", "exit second", "cleanup second",
                                             "enter first", "enterDone first"}));
    EXPECT_EQ(director->getRunningScene(), first);

    // Popping the last scene asks for the purge.
    EXPECT_FALSE(director->isPurgeRequested());
    director->popScene();
    EXPECT_TRUE(director->isPurgeRequested());
    EXPECT_TRUE(director->getSceneStack().empty());
}

TEST_F(DirectorTest, ReplacingTwiceInOneFrameCleansUpTheFirstPendingScene) {
    Scene* first = scene("first");
    director->runWithScene(first);
    nextFrame();
    log.clear();

    Scene* second = scene("second");
    Scene* third = scene("third");
    director->replaceScene(second);
    director->replaceScene(second); // the pending scene again: nothing
    EXPECT_TRUE(log.empty());
    director->replaceScene(third);
    EXPECT_EQ(log, std::vector<std::string>{"cleanup second"}); // not running, so no exit
    log.clear();
    nextFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"exitStart first", "exit first", "cleanup first", "enter third",
                                             "enterDone third"}));
    EXPECT_EQ(director->getRunningScene(), third);
    ASSERT_EQ(director->getSceneStack().size(), 1u);
    EXPECT_EQ(director->getSceneStack().at(0), third);
}

TEST_F(DirectorTest, ReplaceWithoutARunningSceneRunsIt) {
    Scene* only = scene("only");
    director->replaceScene(only);
    EXPECT_EQ(director->getNextScene(), only);
    EXPECT_FALSE(director->isSendCleanupToScene());
    nextFrame();
    EXPECT_EQ(director->getRunningScene(), only);
}

TEST_F(DirectorTest, ProjectionsFollowTheWindowAndAreAnnounced) {
    director->setWinSize(Size(640, 960));
    EXPECT_FLOAT_EQ(director->getZEye(), 960.0f / 1.1566f);
    EXPECT_FLOAT_EQ(director->getWinSizeInPixels().width, 640.0f);

    EventDispatcher* dispatcher = director->getEventDispatcher();
    dispatcher->setEnabled(true);
    std::vector<void*> heard;
    EventListenerCustom* listener =
        dispatcher->addCustomEventListener("director_projection_changed", [&heard](EventCustom* event) {
            heard.push_back(event->getUserData());
        });

    director->loadMatrix(MatrixStackType::ModelView, Mat4::ZERO);
    director->setProjection(Director::Projection::TwoD);
    EXPECT_EQ(director->getProjection(), Director::Projection::TwoD);
    EXPECT_EQ(director->getMatrix(MatrixStackType::ModelView), Mat4::IDENTITY);
    // The scene point (320, 480) is the centre of the clip space, (640, 960) its top right corner.
    Vec4 centre(320, 480, 0, 1);
    director->getMatrix(MatrixStackType::Projection).transformVector(&centre);
    EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
    Vec4 corner(640, 960, 0, 1);
    director->getMatrix(MatrixStackType::Projection).transformVector(&corner);
    EXPECT_NEAR(corner.x, 1.0f, 1e-5f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-5f);

    director->setProjection(Director::Projection::ThreeD);
    // The window's centre sits in the middle of the view, on the plane z = 0.
    Vec4 middle(320, 480, 0, 1);
    director->getMatrix(MatrixStackType::Projection).transformVector(&middle);
    EXPECT_NEAR(middle.x / middle.w, 0.0f, 1e-5f);
    EXPECT_NEAR(middle.y / middle.w, 0.0f, 1e-5f);
    Vec4 top(320, 960, 0, 1);
    director->getMatrix(MatrixStackType::Projection).transformVector(&top);
    EXPECT_NEAR(top.y / top.w, 1.0f, 5e-3f); // a 60 degree view from getZEye() spans the window's height

    const Mat4 before = director->getMatrix(MatrixStackType::Projection);
    director->setProjection(Director::Projection::Custom);
    EXPECT_EQ(director->getMatrix(MatrixStackType::Projection), before);
    EXPECT_EQ(heard, (std::vector<void*>{director, director, director}));
    dispatcher->removeEventListener(listener);
}

} // namespace
} // namespace tessel
