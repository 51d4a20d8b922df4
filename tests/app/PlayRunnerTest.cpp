// How a play script's node path finds its node in the running scene's tree.
#include <gtest/gtest.h>

#include <string>

#include "2d/Node.h"
#include "PlayRunner.h"
#include "base/Director.h"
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

} // namespace
} // namespace tessel::test
