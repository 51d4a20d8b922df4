// Colour and opacity cascading, and the node's forwarding to the action manager, the scheduler and its
// components.
#include "2d/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/ActionManager.h"
#include "2d/Component.h"
#include "NodeTestSupport.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Scheduler.h"

namespace tessel {
namespace {

using test::CountingAction;
using test::RecordingNode;

class NodeGlueTest : public test::NodeTest {
protected:
    RecordingNode* make(const std::string& name) { return RecordingNode::create(name, &log); }
    // One frame of the director's scheduler: the action manager first, then the per-frame updates.
    void frame(float dt = 0.5f) { director->getScheduler()->update(dt); }
    // Shared by the nodes and components of a test, so it also shows their order among each other.
    // Tests clear it before the step they check.
    std::vector<std::string> log;
};

TEST_F(NodeGlueTest, DisplayedValuesAreTheProductWithTheCascadingParent) {
    struct Row {
        uint8_t parent;
        uint8_t child;
        uint8_t shown;
    };
    // The shown value is parent x child / 255: 100 x 200 / 255 is 78.4, shown as 78. A parent of
    // 255 leaves the child's value alone, and a parent of 0 hides it.
    const Row rows[] = {{100, 200, 78}, {128, 255, 128}, {255, 255, 255}, {0, 255, 0}, {255, 1, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.parent) << " over " << int(row.child));
        Node* parent = Node::create();
        Node* child = Node::create();
        parent->addChild(child);
        parent->setCascadeOpacityEnabled(true);
        parent->setCascadeColorEnabled(true);
        child->setOpacity(row.child);
        // The channels differ on purpose. Red multiplies both row values, green shows the parent's
        // value over 255, and blue keeps the child's value under 255, so a mix-up between channels
        // would show.
        child->setColor(ColorRGB(row.child, 255, row.child));
        parent->setOpacity(row.parent);
        parent->setColor(ColorRGB(row.parent, row.parent, 255));
        EXPECT_EQ(child->getDisplayedOpacity(), row.shown);
        EXPECT_EQ(child->getDisplayedColor(), ColorRGB(row.shown, row.parent, row.child));
        EXPECT_EQ(child->getOpacity(), row.child); // the real value stays
    }
}

TEST_F(NodeGlueTest, OpacityCascadesOnlyFromParentsThatAskForIt) {
    Node* grandparent = Node::create();
    RecordingNode* parent = make("parent");
    RecordingNode* child = make("child");
    grandparent->addChild(parent);
    parent->addChild(child);

    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 255); // no cascade flag on the parent

    // Setting the flag applies the parent's present opacity at once, without another setOpacity:
    // 128 x 255 / 255 = 128.
    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_GT(child->updateColorCount, 0); // the child's vertices follow
    parent->setOpacity(255);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);

    // A child added to a cascading node takes the cascaded value at once.
    parent->setOpacity(100);
    Node* late = Node::create();
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 100);

    // Turning the cascade off: the children show their own opacity, and the parent its own even though
    // its own parent cascades a lower value.
    grandparent->setCascadeOpacityEnabled(true);
    grandparent->setOpacity(51);
    // 51 x 100 / 255 = 20. The grandparent's value reaches the parent because the grandparent has
    // the flag; the parent's own flag decides about its children.
    EXPECT_EQ(parent->getDisplayedOpacity(), 20);
    // The parent goes back to its own 100 here, even though the grandparent still cascades 51.
    // Colour behaves differently, as the next test shows.
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(late->getDisplayedOpacity(), 255);
    EXPECT_EQ(parent->getDisplayedOpacity(), 100);
}

TEST_F(NodeGlueTest, TurningTheColourCascadeOffKeepsTheParentsDisplayedColour) {
    Node* grandparent = Node::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    grandparent->addChild(parent);
    parent->addChild(child);
    grandparent->setCascadeColorEnabled(true);
    parent->setCascadeColorEnabled(true);
    grandparent->setColor(ColorRGB(255, 0, 255));
    parent->setColor(ColorRGB(255, 255, 0));
    // Channel by channel, (255, 0, 255) times (255, 255, 0) leaves red alone. The child is white
    // and so shows the same.
    EXPECT_EQ(parent->getDisplayedColor(), ColorRGB(255, 0, 0));
    EXPECT_EQ(child->getDisplayedColor(), ColorRGB(255, 0, 0));

    // The child returns to its own white, but the parent keeps the red it got from the
    // grandparent. Switching off the opacity cascade resets the parent as well.
    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedColor(), ColorRGB::WHITE);
    EXPECT_EQ(parent->getDisplayedColor(), ColorRGB(255, 0, 0));
}

TEST_F(NodeGlueTest, ForwardsActionCallsToTheActionManager) {
    Node* node = Node::create();
    // The node is in no scene, so the test enters it by hand; the onExit at the end balances this.
    node->onEnter();
    CountingAction* tagged = CountingAction::create(7);
    // The same tag twice, to tell the calls that take the first match from those that take them
    // all.
    CountingAction* alsoTagged = CountingAction::create(7);
    CountingAction* flagged = CountingAction::create(1);
    flagged->setFlags(0b100);
    EXPECT_EQ(node->runAction(tagged), tagged);
    node->runAction(alsoTagged);
    node->runAction(flagged);
    ActionManager* actions = node->getActionManager();
    EXPECT_EQ(tagged->getTarget(), node);

    EXPECT_EQ(node->getActionByTag(7), tagged);
    node->stopActionsByFlags(0); // nothing
    EXPECT_EQ(actions->getNumberOfRunningActionsInTarget(node), 3);
    // One shared bit is enough: 0b101 and 0b100 have 0b100 in common, so the flagged action goes
    // and the two tagged ones stay. A mask of 0 shares no bit with anything.
    node->stopActionsByFlags(0b101);
    EXPECT_EQ(actions->getNumberOfRunningActionsInTarget(node), 2);
    // Stops the first match alone, so the second action with tag 7 is found next.
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), alsoTagged);
    // Brings the number of actions with tag 7 back to two, so that stopping them all has more than
    // one to remove.
    node->runAction(CountingAction::create(7));
    node->stopAllActionsByTag(7);
    EXPECT_EQ(actions->getNumberOfRunningActionsInTarget(node), 0);

    CountingAction* last = CountingAction::create();
    node->runAction(last);
    node->stopAction(last);
    node->runAction(CountingAction::create());
    node->stopAllActions();
    EXPECT_EQ(actions->getNumberOfRunningActionsInTarget(node), 0);

    // A new manager: the node's actions on the old one are removed.
    node->runAction(CountingAction::create());
    // Starts with the test's own reference. The node adds one when it takes the manager and drops
    // it when it gets the old one back, hence 2 and then 1.
    auto* other = new ActionManager();
    node->setActionManager(other);
    EXPECT_EQ(actions->getNumberOfRunningActionsInTarget(node), 0);
    EXPECT_EQ(other->getReferenceCount(), 2u);
    node->setActionManager(actions);
    EXPECT_EQ(other->getReferenceCount(), 1u);
    other->release();
    node->onExit();
}

TEST_F(NodeGlueTest, TimersAndUpdatesRunWhileTheNodeRunsAndCleanupEndsThem) {
    RecordingNode* node = make("n");
    node->scheduleUpdate();
    node->scheduleSelector(TS_SCHEDULE_SELECTOR(RecordingNode::tick));
    int keyed = 0;
    // Interval 0 means a call in every frame. The key is what unscheduleKey finds the callback by,
    // as a lambda cannot be compared.
    node->scheduleCallback([&keyed](float) { ++keyed; }, 0.0f, Timer::kRepeatForever, 0.0f, "k");
    frame();
    frame();
    EXPECT_TRUE(log.empty()); // paused: the node is not running
    EXPECT_EQ(keyed, 0);

    node->onEnter();
    // Drops what entering the node may have written, so the list below holds frames alone.
    log.clear();
    frame(); // the timers' first frame only starts their clocks
    frame();
    frame();
    // The first frame gives "update n" alone. The second and third give the update followed by the
    // tick, and the keyed callback runs in the same two frames. The paused frames before onEnter
    // did not start the timers' clocks.
    EXPECT_EQ(log, (std::vector<std::string>{"update n", "update n", "tick n", "update n", "tick n"}));
    EXPECT_EQ(keyed, 2);

    // A null selector matches nothing, so the timers stay as they are.
    node->unscheduleSelector(nullptr); // nothing
    node->unscheduleSelector(TS_SCHEDULE_SELECTOR(RecordingNode::tick));
    node->unscheduleKey("k");
    log.clear();
    frame();
    EXPECT_EQ(log, std::vector<std::string>{"update n"});
    EXPECT_EQ(keyed, 2);

    // Paused with the node, resumed with it.
    node->onExit();
    log.clear();
    frame();
    EXPECT_TRUE(log.empty());
    node->onEnter();
    log.clear();
    frame();
    EXPECT_EQ(log, std::vector<std::string>{"update n"});

    node->scheduleSelectorInterval(TS_SCHEDULE_SELECTOR(RecordingNode::tick), 0.0f);
    // The node is still running, so the silence afterwards comes from the cleanup and not from a
    // pause.
    node->cleanup();
    log.clear();
    // Two frames are needed: a timer that had survived would spend the first one starting its
    // clock and tick in the second.
    frame();
    frame();
    EXPECT_TRUE(log.empty());
    node->onExit();
}

TEST_F(NodeGlueTest, ANewSchedulerTakesNothingOver) {
    RecordingNode* node = make("n");
    node->onEnter();
    node->scheduleUpdate();
    auto* other = new Scheduler();
    // The update scheduled before is dropped rather than moved, so the director's frame no longer
    // reaches the node.
    node->setScheduler(other);
    log.clear();
    frame();
    EXPECT_TRUE(log.empty());
    // The update has to be scheduled again, and it now goes to the new scheduler. The director
    // does not drive that one, so the test calls it directly.
    node->scheduleUpdateWithPriority(-5);
    other->update(0.1f);
    EXPECT_EQ(log, std::vector<std::string>{"update n"});
    node->setScheduler(director->getScheduler());
    // The node has let go of the scheduler, and the reference from new is the one left.
    EXPECT_EQ(other->getReferenceCount(), 1u);
    other->release();
    node->onExit();
}

class LoggingComponent : public Component {
public:
    // The name is set before the component reaches a node, because nodes look components up by
    // name and the log lines carry it.
    static LoggingComponent* create(const std::string& name, std::vector<std::string>* log) {
        auto* component = new LoggingComponent(log);
        component->setName(name);
        component->autorelease();
        return component;
    }
    void update(float) override { note("update"); }
    void onEnter() override { note("enter"); }
    void onExit() override { note("exit"); }
    void onAdd() override { note("add"); }
    void onRemove() override { note("remove"); }

private:
    explicit LoggingComponent(std::vector<std::string>* log) : _log(log) {}
    // Gives lines such as "add move", the same pattern as the node's "update n", so both can be
    // compared in one list.
    void note(const char* what) { _log->push_back(std::string(what) + " " + getName()); }
    std::vector<std::string>* _log;
};

TEST_F(NodeGlueTest, ComponentsEnterUpdateAndExitWithTheirNode) {
    Node* node = Node::create();
    EXPECT_FALSE(node->removeComponentByName("none")); // no container yet
    EXPECT_EQ(node->getComponent("none"), nullptr);

    LoggingComponent* move = LoggingComponent::create("move", &log);
    EXPECT_TRUE(node->addComponent(move));
    // Names are unique within a node. The second "move" is refused before its onAdd runs, as the
    // log holds a single "add move".
    EXPECT_FALSE(node->addComponent(LoggingComponent::create("move", &log)));
    EXPECT_EQ(node->getComponent("move"), move);
    EXPECT_EQ(log, std::vector<std::string>{"add move"});

    // Adding a component schedules the node's update, but the node has not entered yet, so the
    // update stays paused.
    frame();
    EXPECT_EQ(log, std::vector<std::string>{"add move"}); // the node's update is paused until it runs

    log.clear();
    node->onEnter();
    frame();
    node->onExit();
    EXPECT_EQ(log, (std::vector<std::string>{"enter move", "update move", "exit move"}));

    // Removing the last component by name leaves the update scheduled...
    node->onEnter();
    // The node has no component for a moment. The update is still scheduled, so the one added next
    // is updated in the coming frame without entering again.
    EXPECT_TRUE(node->removeComponent(move));
    EXPECT_TRUE(node->addComponent(LoggingComponent::create("spin", &log)));
    log.clear();
    frame();
    EXPECT_EQ(log, std::vector<std::string>{"update spin"});

    // ...while removing all of them stops the node's own update as well.
    log.clear();
    node->removeAllComponents();
    EXPECT_EQ(log, std::vector<std::string>{"remove spin"});
    frame();
    EXPECT_EQ(log, std::vector<std::string>{"remove spin"});
    node->onExit();
}

TEST_F(NodeGlueTest, RemoveAllComponentsAlsoStopsAnUpdateTheNodeScheduledItself) {
    RecordingNode* node = make("n");
    node->onEnter();
    node->scheduleUpdate();
    node->addComponent(LoggingComponent::create("c", &log));
    log.clear();
    frame();
    // The node's own update and that of its components come from one scheduled update, the node's
    // line first.
    EXPECT_EQ(log, (std::vector<std::string>{"update n", "update c"}));
    // Ends that shared update, so "update n" stops too. A node that needs its update after this
    // call has to schedule it again.
    node->removeAllComponents();
    log.clear();
    frame();
    EXPECT_TRUE(log.empty());
    node->onExit();
}

TEST_F(NodeGlueTest, ListenersBoundToTheNodeFollowItsLifecycle) {
    EventDispatcher* dispatcher = director->getEventDispatcher();
    Node* node = Node::create();
    Node* child = Node::create();
    node->addChild(child);
    EventListenerCustom* listener = EventListenerCustom::create("glue", [](EventCustom*) {});
    EventListenerCustom* childListener = EventListenerCustom::create("glue", [](EventCustom*) {});
    dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    dispatcher->addEventListenerWithSceneGraphPriority(childListener, child);
    EXPECT_TRUE(listener->isPaused()); // the node is not running

    // Entering reaches the child as well, so both listeners resume. The pause and resume calls
    // below stay with the one node.
    node->onEnter();
    EXPECT_FALSE(listener->isPaused());
    EXPECT_FALSE(childListener->isPaused());
    // pause and resume reach this node's listeners only.
    node->pause();
    EXPECT_TRUE(listener->isPaused());
    EXPECT_FALSE(childListener->isPaused());
    node->resume();
    node->onExit();
    EXPECT_TRUE(listener->isPaused());
    EXPECT_TRUE(childListener->isPaused());

    // A new dispatcher: the node's listeners leave the old one.
    listener->retain();
    auto* other = new EventDispatcher();
    node->setEventDispatcher(other);
    EXPECT_FALSE(listener->isRegistered());
    // The node goes back to the first dispatcher before the test gives up its reference to the
    // other one.
    node->setEventDispatcher(dispatcher);
    other->release();
    listener->release();

    // The node's destructor unregisters what is bound to it, so no listener keeps a dangling node.
    childListener->retain();
    // Takes the child out of the tree. Its autorelease reference can keep it alive until the frame
    // ends, so the check has to wait for endFrame.
    node->removeChild(child);
    endFrame();
    EXPECT_FALSE(childListener->isRegistered());
    childListener->release();
}

} // namespace
} // namespace tessel
