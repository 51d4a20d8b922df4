// How a play script's node path finds its node in the running scene's tree, the keys it presses, and the
// bound on a whole script's game time.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "2d/Node.h"
#include "PlayRunner.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerKeyboard.h"
#include "renderer/GLProgramCache.h"
#include "support/GlTestContext.h"
#include "support/TesselTest.h"

namespace tessel::test {
namespace {

// The director and its managers live for the whole process: made before the leak count starts.
class PlayRunnerPath : public TesselTest {
protected:
    void SetUp() override {
        Director::getInstance();
        TesselTest::SetUp();
    }
};

Node* named(Node* parent, const std::string& name, bool visible = true) {
    Node* node = Node::create();
    node->setName(name);
    node->setVisible(visible);
    parent->addChild(node);
    return node;
}

TEST_F(PlayRunnerPath, LooksUnderEveryNodeOfANameAndPrefersOneThatShows) {
    Node* root = Node::create();
    // Two screens carry a "main_bg"; only the second holds the "day" asked for.
    Node* otherScreen = named(named(root, "screen_a"), "main_bg");
    named(otherScreen, "title");
    Node* giftScreen = named(named(root, "screen_b"), "main_bg");
    Node* hiddenDay = named(named(giftScreen, "hidden_row", false), "day");
    Node* shownDay = named(named(giftScreen, "row"), "day");

    EXPECT_EQ(PlayRunner::findPath(root, "main_bg/day"), shownDay);
    EXPECT_EQ(PlayRunner::findPath(root, "main_bg/title"), otherScreen->getChildByName("title"));
    EXPECT_EQ(PlayRunner::findPath(root, "screen_b/row/day"), shownDay);
    shownDay->setVisible(false);
    EXPECT_EQ(PlayRunner::findPath(root, "main_bg/day"), hiddenDay) << "none shows: the first that exists";

    for (const char* missing : {"main_bg/none", "screen_a/day", "", "/day", "main_bg/", "main_bg//day"}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(PlayRunner::findPath(root, missing), nullptr);
    }
    EXPECT_EQ(PlayRunner::findPath(nullptr, "day"), nullptr);
}

// The director's frames on a clock of the test's, so that half an hour of game time passes in a few
// hundred frames.
class PlayRunnerClock : public GlTest {
protected:
    void SetUp() override {
        Director::getInstance();
        // The first frame drawn loads the built-in programs once for the process: not a leak.
        GlTestContext::get();
        GLProgramCache::getInstance();
        GlTest::SetUp();
        Director::getInstance()->setTimeSource([this](int64_t* outMicroseconds) {
            *outMicroseconds = _now;
            return true;
        });
    }
    void TearDown() override {
        Director::getInstance()->setTimeSource(nullptr);
        GlTest::TearDown();
    }
    // Frames of `seconds` each until the script ends or `limit` frames have run.
    void run(PlayRunner* runner, double seconds, int limit) {
        for (int frame = 0; frame < limit && !runner->finished(); ++frame) {
            _now += int64_t(seconds * 1e6);
            Director::getInstance()->mainLoop();
            runner->onFrameDrawn();
        }
    }

    int64_t _now = 0;
};

TEST_F(PlayRunnerClock, AScriptThatRunsPastItsWholeBoundFailsAtTheLineItHadReached) {
    // Each wait is within a line's bound; the four together are not.
    PlayScript script;
    std::string error;
    ASSERT_TRUE(PlayScript::parse("wait 300\nwait 600\n# the last half hour\nwait 600\nwait 600\nquit\n",
                                  &script, &error))
        << error;
    PlayRunner runner(std::move(script), "long.play");
    run(&runner, 10.0, 400);
    ASSERT_TRUE(runner.finished());
    EXPECT_EQ(runner.status(), 1);
    EXPECT_EQ(runner.failure(), "play: long.play:5: the script ran past its bound of 1800 s");

    // Within the bound the same waits end with the script, and status 0.
    ASSERT_TRUE(PlayScript::parse("wait 600\nwait 600\nwait 580\nquit\n", &script, &error)) << error;
    PlayRunner within(std::move(script), "within.play");
    run(&within, 10.0, 400);
    ASSERT_TRUE(within.finished());
    EXPECT_EQ(within.status(), 0) << within.failure();
}

TEST_F(PlayRunnerClock, AKeyLineIsAPressAndAReleaseOfThatKey) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    const bool wasEnabled = dispatcher->isEnabled();
    dispatcher->setEnabled(true);
    std::vector<std::pair<bool, EventKeyboard::KeyCode>> seen;
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [&seen](EventKeyboard::KeyCode code, Event*) { seen.emplace_back(true, code); };
    listener->onKeyReleased = [&seen](EventKeyboard::KeyCode code, Event*) {
        seen.emplace_back(false, code);
    };
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    PlayScript script;
    std::string error;
    ASSERT_TRUE(PlayScript::parse("key back\nkey down\nkey escape\nquit\n", &script, &error)) << error;
    PlayRunner runner(std::move(script), "keys.play");
    run(&runner, 1.0 / 60.0, 10);
    dispatcher->removeEventListener(listener);
    dispatcher->setEnabled(wasEnabled);
    EXPECT_EQ(runner.status(), 0) << runner.failure();
    using Code = EventKeyboard::KeyCode;
    EXPECT_EQ(seen, (std::vector<std::pair<bool, Code>>{{true, Code::Back},
                                                        {false, Code::Back},
                                                        {true, Code::DownArrow},
                                                        {false, Code::DownArrow},
                                                        {true, Code::Escape},
                                                        {false, Code::Escape}}));
}

} // namespace
} // namespace tessel::test
