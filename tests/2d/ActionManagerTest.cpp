/*
 * Drives an action manager with fake actions that log their starts, steps and stops, then compares
 * the log, the step counts and the reference counts with the expected ones. Actions are created
 * autoreleased, so a test that wants the manager to hold the last reference adds them first and
 * then calls endFrame(); a destroyed flag then tells when that reference goes. Hooks run from an
 * action's step or stop let a test change the manager's content in the middle of a pass. Emptying
 * the log between checks limits each comparison to what happened since the last one. The closing
 * test uses the director's manager and scheduler instead of the fixture's.
 */
#include "2d/ActionManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/Action.h"
#include "2d/Node.h"
#include "NodeTestSupport.h"
#include "base/Scheduler.h"
#include "base/TextJoin.h"
#include "support/LogCapture.h"

namespace tessel {
namespace {

// Writes "<name> step" / "<name> stop" to a shared log, finishes after a given number of steps (0:
// never) and can run a function from its step or its stop.
class ScriptedAction : public Action {
public:
    // The action keeps the raw log pointer and writes to it up to its stop, so the log must
    // outlive the action.
    static ScriptedAction* create(std::string name, std::vector<std::string>* log, int stepsToFinish = 0) {
        auto* action = new ScriptedAction(std::move(name), log, stepsToFinish);
        action->autorelease();
        return action;
    }
    ~ScriptedAction() override {
        if (destroyed) {
            *destroyed = true;
        }
    }
    // With stepsToFinish 2 this is false after the first step and true after the second; with 0
    // the first condition fails, so the action runs until it is removed.
    bool isDone() const override { return _stepsToFinish > 0 && steps >= _stepsToFinish; }
    void startWithTarget(Node* target) override {
        _log->push_back(_name + " start");
        Action::startWithTarget(target);
    }
    // The count, the time and the log line are written before the hook runs, so lines caused by
    // the hook follow this step's own line, as in "y step", "n start".
    void step(float dt) override {
        ++steps;
        seconds += dt;
        _log->push_back(_name + " step");
        if (onStep) {
            // The hook comes last because it may remove this action from its manager. The function
            // being run is itself a member, so the manager has to keep the action alive until the
            // step returns.
            onStep();
        }
    }
    // The base class's stop runs before the hook, so the hook sees an action that has already been
    // stopped.
    void stop() override {
        _log->push_back(_name + " stop");
        Action::stop();
        if (onStop) {
            onStop();
        }
    }

    std::function<void()> onStep;
    std::function<void()> onStop;
    // Optional; set to true by the destructor, so the flag must live longer than the action.
    bool* destroyed = nullptr;
    int steps = 0;
    // Sum of the dt values received, which shows whether time spent paused was credited to the
    // action.
    float seconds = 0.0f;

private:
    ScriptedAction(std::string name, std::vector<std::string>* log, int stepsToFinish)
        : _name(std::move(name)), _log(log), _stepsToFinish(stepsToFinish) {}
    std::string _name;
    std::vector<std::string>* _log;
    int _stepsToFinish;
};

// A node that says when it is destroyed.
class WatchedNode : public Node {
public:
    // The flag is written by the destructor without a null check, so it must be given and must
    // outlive the node.
    static WatchedNode* create(bool* destroyed) {
        auto* node = new WatchedNode(destroyed);
        node->init();
        node->autorelease();
        return node;
    }
    ~WatchedNode() override { *_destroyed = true; }

private:
    explicit WatchedNode(bool* destroyed) : _destroyed(destroyed) {}
    bool* _destroyed;
};

// Each test drives a manager of its own; nodes still hold the director's, which is empty for them.
class ActionManagerTest : public test::NodeTest {
protected:
    void SetUp() override {
        NodeTest::SetUp();
        manager = new ActionManager();
    }
    // The manager goes first and gives back its references to actions and nodes; endFrame() then
    // drops the autoreleased ones, all before the base fixture is torn down and while the log
    // still exists.
    void TearDown() override {
        manager->release();
        endFrame();
        NodeTest::TearDown();
    }
    // The result is autoreleased: add it to a manager or retain it before the next endFrame(), or
    // the pointer dangles.
    ScriptedAction* action(const std::string& name, int stepsToFinish = 0) {
        return ScriptedAction::create(name, &log, stepsToFinish);
    }
    // Swapping with an empty vector leaves the log empty, so the next call returns just the lines
    // written after this one.
    std::vector<std::string> takeLog() {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    ActionManager* manager = nullptr;
    std::vector<std::string> log;
};

using Lines = std::vector<std::string>;

// The order comes from the first add, not from the creation of the nodes: b gets its action before
// a, so b goes first. b2 joins the turn b already has and is therefore stepped before a1, although
// it was added after it.
TEST_F(ActionManagerTest, StepsNodesInOrderOfTheirFirstActionAndEachNodesActionsInOrderAdded) {
    Node* a = Node::create();
    Node* b = Node::create();
    manager->addAction(action("b1"), b, false);
    manager->addAction(action("a1"), a, false);
    manager->addAction(action("b2"), b, false);
    // Each action is started on its node as it is added, before any step.
    EXPECT_EQ(takeLog(), (Lines{"b1 start", "a1 start", "b2 start"}));

    manager->update(0.25f);
    EXPECT_EQ(takeLog(), (Lines{"b1 step", "b2 step", "a1 step"}));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(b), 2);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(a), 1);
}

// The action needs two steps: the first update leaves it running, the second steps, stops and
// releases it in one pass. With it goes the node's last action, so the manager's reference to the
// node is returned too.
TEST_F(ActionManagerTest, AFinishedActionIsStoppedInItsLastStepsPassAndTheNodeRecordGoes) {
    Node* node = Node::create();
    node->retain(); // outlives the frames ended below
    endFrame();
    // Read after endFrame() so that the autoreleased reference is already gone. Read earlier, the
    // count would be one too high for the comparisons below.
    const unsigned int countBefore = node->getReferenceCount();
    bool destroyed = false;
    ScriptedAction* twoSteps = action("a", 2);
    twoSteps->setTag(7);
    twoSteps->destroyed = &destroyed;
    manager->addAction(twoSteps, node, false);
    EXPECT_EQ(twoSteps->getTarget(), node);
    EXPECT_EQ(node->getReferenceCount(), countBefore + 1); // the record holds the node
    endFrame();                                            // only the manager holds the action now

    manager->update(0.5f);
    EXPECT_EQ(manager->getActionByTag(7, node), twoSteps);
    // The action is destroyed in this pass, so twoSteps may be compared as a pointer from here on
    // but not dereferenced.
    manager->update(0.5f);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(takeLog(), (Lines{"a start", "a step", "a step", "a stop"}));
    EXPECT_EQ(manager->getActionByTag(7, node), nullptr);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    EXPECT_EQ(node->getReferenceCount(), countBefore);
    node->release();
}

// Stopping clears the target but leaves the owner node, so a finished action can still be traced
// to its node.
TEST_F(ActionManagerTest, StopAndOwnerNodeAfterFinishing) {
    Node* node = Node::create();
    ScriptedAction* once = action("a", 1);
    // The test's own reference keeps the action readable after the manager has let go of it.
    once->retain();
    manager->addAction(once, node, false);
    manager->update(0.1f);
    EXPECT_EQ(once->getTarget(), nullptr);
    EXPECT_EQ(once->getOwnerNode(), node);
    once->release();
}

// Pausing belongs to the node's record, not to single actions. The flag of the add that creates
// the record sets its state; after that pauseTarget() and resumeTarget() change it for both
// actions at once.
TEST_F(ActionManagerTest, APausedNodeKeepsItsActionsUnsteppedUntilResumed) {
    Node* node = Node::create();
    ScriptedAction* first = action("a");
    manager->addAction(first, node, true);
    manager->update(1.0f);
    EXPECT_EQ(first->steps, 0);

    // An existing record keeps its own paused state whatever the flag of a later add.
    ScriptedAction* second = action("b");
    manager->addAction(second, node, false);
    manager->update(1.0f);
    EXPECT_EQ(second->steps, 0);

    manager->resumeTarget(node);
    manager->update(0.5f);
    EXPECT_EQ(first->steps, 1);
    EXPECT_EQ(second->steps, 1);

    manager->pauseTarget(node);
    manager->update(0.5f);
    manager->resumeTarget(node);
    manager->update(0.25f);
    // Only the passes of 0.5 and 0.25 seconds made while the node was resumed count. The paused
    // passes are lost, not made up for on resuming.
    EXPECT_FLOAT_EQ(first->seconds, 0.75f);
}

// Each row runs two passes: in the first, y changes the manager's content while it is being
// stepped; the second shows what is left. A pass that lost its place in the list would leave out z
// or w, or step an action twice.
TEST_F(ActionManagerTest, RemovalsDuringAStepNeitherSkipNorRepeatActions) {
    // Three actions x, y, z on one node and w on a second node; y does something in its first step.
    enum What { RemoveItself, RemoveEarlier, RemoveLater, RemoveAllAndAddOne, RemoveAll, RemoveOtherNode };
    struct Row {
        const char* name;
        What what;
        Lines firstPass;
        Lines secondPass;
    };
    // An earlier action has had its step when y removes it, so x is missing from the second pass
    // only. A later one has not, so z is missing from the first pass already. The action n, added
    // while the node's turn is still going on, is stepped in that same turn.
    const Row rows[] = {
        {"removes itself",
         RemoveItself,
         {"x step", "y step", "z step", "w step"},
         {"x step", "z step", "w step"}},
        {"removes an earlier action",
         RemoveEarlier,
         {"x step", "y step", "z step", "w step"},
         {"y step", "z step", "w step"}},
        {"removes a later action",
         RemoveLater,
         {"x step", "y step", "w step"},
         {"x step", "y step", "w step"}},
        {"removes all and adds one",
         RemoveAllAndAddOne,
         {"x step", "y step", "n start", "n step", "w step"},
         {"n step", "w step"}},
        {"removes all", RemoveAll, {"x step", "y step", "w step"}, {"w step"}},
        {"removes the other node's actions",
         RemoveOtherNode,
         {"x step", "y step", "z step"},
         {"x step", "y step", "z step"}},
    };
    // The rows share one manager, so each has to clear both nodes at its end or its actions would
    // show up in the next row's log.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Node* node = Node::create();
        Node* other = Node::create();
        node->retain(); // outlive the frames ended below
        other->retain();
        endFrame();
        // The count without a manager's record, for comparison once the record should be gone.
        const unsigned int nodeCount = node->getReferenceCount();
        ScriptedAction* x = action("x");
        ScriptedAction* y = action("y");
        ScriptedAction* z = action("z");
        manager->addAction(x, node, false);
        manager->addAction(y, node, false);
        manager->addAction(z, node, false);
        manager->addAction(action("w"), other, false);
        bool yDestroyed = false;
        y->destroyed = &yDestroyed;
        endFrame(); // the manager holds the only references to the actions
        takeLog();

        bool done = false;
        y->onStep = [&, y] {
            // In some rows y is stepped again in the second pass, when x or z has already been
            // destroyed. Without this guard the hook would hand the manager a dangling pointer.
            if (done) {
                return;
            }
            done = true;
            switch (row.what) {
            case RemoveItself:
                manager->removeAction(y);
                break;
            case RemoveEarlier:
                manager->removeAction(x);
                break;
            case RemoveLater:
                manager->removeAction(z);
                break;
            case RemoveAllAndAddOne:
                manager->removeAllActionsFromTarget(node);
                manager->addAction(action("n"), node, false);
                break;
            case RemoveAll:
                manager->removeAllActionsFromTarget(node);
                break;
            case RemoveOtherNode:
                manager->removeAllActionsFromTarget(other);
                break;
            }
            // Removed or not, the action being stepped is still alive here.
            EXPECT_FALSE(yDestroyed);
        };
        manager->update(0.1f);
        EXPECT_EQ(takeLog(), row.firstPass);
        manager->update(0.1f);
        EXPECT_EQ(takeLog(), row.secondPass);
        // Removal never stops an action; y is released once the pass that removed it is over.
        const bool yRemoved =
            row.what == RemoveItself || row.what == RemoveAllAndAddOne || row.what == RemoveAll;
        EXPECT_EQ(yDestroyed, yRemoved);
        // Nothing is left on the node in this row, so its record goes and returns its reference.
        // In the row that also adds n the record has to stay.
        if (row.what == RemoveAll) {
            EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
            EXPECT_EQ(node->getReferenceCount(), nodeCount);
        }
        // Where y is still held it is destroyed here, and its destructor writes yDestroyed; the
        // removal therefore has to come before that variable goes out of scope.
        manager->removeAllActionsFromTarget(node);
        manager->removeAllActionsFromTarget(other);
        node->release();
        other->release();
        endFrame();
    }
}

TEST_F(ActionManagerTest, AnActionThatRemovesItsOwnNodeFromTheTreeOutlivesItsStep) {
    bool nodeDestroyed = false;
    bool actionDestroyed = false;
    Node* parent = Node::create();
    parent->retain();
    WatchedNode* child = WatchedNode::create(&nodeDestroyed);
    // Removing the child cleans up its actions through the manager the child itself holds. With
    // the director's manager left in place, the actions added below would not be found.
    child->setActionManager(manager);
    parent->addChild(child);
    ScriptedAction* remover = action("r");
    remover->destroyed = &actionDestroyed;
    manager->addAction(remover, child, false);
    ScriptedAction* after = action("after");
    manager->addAction(after, child, false);
    endFrame(); // the parent and the manager's record hold the child; the manager the actions
    takeLog();

    // Cleanup on removal drops all the child's actions, the running one included; then the parent lets
    // go of the child, which the record still holds until the end of the child's turn.
    remover->onStep = [child] {
        child->removeFromParent();
        // The parent has dropped its reference by now, so reading the child is valid just because
        // the manager's record still holds it.
        EXPECT_EQ(child->getParent(), nullptr);
    };
    manager->update(0.1f);
    // The second action was dropped before its turn came, so it has no step line, and removal logs
    // no stop for either.
    EXPECT_EQ(takeLog(), (Lines{"r step"}));
    EXPECT_TRUE(actionDestroyed);
    EXPECT_TRUE(nodeDestroyed);
    parent->release();
}

// The manager is already finishing the action when the stop hook asks it to remove the same
// action. The two ways out must give up one reference between them.
TEST_F(ActionManagerTest, AnActionThatRemovesItselfFromItsStopIsReleasedOnce) {
    Node* node = Node::create();
    bool destroyed = false;
    ScriptedAction* once = action("a", 1);
    once->destroyed = &destroyed;
    once->onStop = [this, once] { manager->removeAction(once); };
    manager->addAction(once, node, false);
    ScriptedAction* next = action("b");
    manager->addAction(next, node, false);
    // This drops the autoreleased references, so the manager holds the last one to the action and
    // a second release would hit a destroyed object. The node now lives through its record too,
    // which b keeps in place because it does not finish.
    endFrame();
    manager->update(0.1f);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(next->steps, 1);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
}

// An add in mid-pass starts the action at once, but its first step depends on the node's place in
// the order. The turn of early is over, so toEarly waits for the next pass; current and later
// still have actions to come; fresh is new and joins at the end of the same pass.
TEST_F(ActionManagerTest, ActionsAddedDuringAPassRunInItWhenTheirNodesTurnIsStillToCome) {
    Node* early = Node::create();
    Node* current = Node::create();
    Node* later = Node::create();
    Node* fresh = Node::create();
    manager->addAction(action("early"), early, false);
    ScriptedAction* adder = action("adder");
    manager->addAction(adder, current, false);
    manager->addAction(action("later"), later, false);
    bool added = false;
    adder->onStep = [&] {
        // The hook adds on its first run only, so the second pass shows the resulting order
        // without further starts.
        if (added) {
            return;
        }
        added = true;
        manager->addAction(action("toEarly"), early, false);
        manager->addAction(action("toCurrent"), current, false);
        manager->addAction(action("toLater"), later, false);
        manager->addAction(action("toFresh"), fresh, false);
    };
    takeLog();
    manager->update(0.1f);
    EXPECT_EQ(takeLog(),
              (Lines{"early step", "adder step", "toEarly start", "toCurrent start", "toLater start",
                     "toFresh start", "toCurrent step", "later step", "toLater step", "toFresh step"}));
    manager->update(0.1f);
    EXPECT_EQ(takeLog(), (Lines{"early step", "toEarly step", "adder step", "toCurrent step", "later step",
                                "toLater step", "toFresh step"}));
}

// Lookup by tag ignores the owner node, whereas removal by tag or by flags skips an action whose
// owner is another node. The action called moved has matching values throughout and is spared by
// its owner alone.
TEST_F(ActionManagerTest, TagAndFlagLookupsMatchTheOwnerNodeWhereTheyRemove) {
    Node* node = Node::create();
    Node* elsewhere = Node::create();
    auto add = [&](const char* name, int tag, unsigned int flags) {
        ScriptedAction* a = action(name);
        a->setTag(tag);
        a->setFlags(flags);
        manager->addAction(a, node, false);
        return a;
    };
    ScriptedAction* t1 = add("t1", 1, 0b001);
    ScriptedAction* t1b = add("t1b", 1, 0b010);
    ScriptedAction* t1c = add("t1c", 1, 0b100);
    ScriptedAction* moved = add("moved", 2, 0b101);
    ScriptedAction* t3 = add("t3", 3, 0b101);
    // Set after the add, because adding made node the owner.
    moved->setOwnerNode(elsewhere);

    // Three actions carry tag 1; the one added first is returned.
    EXPECT_EQ(manager->getActionByTag(1, node), t1);
    EXPECT_EQ(manager->getActionByTag(2, node), moved); // found by tag whatever its owner node
    EXPECT_EQ(manager->getActionByTag(9, node), nullptr);
    EXPECT_EQ(manager->getActionByTag(1, elsewhere), nullptr);

    manager->removeActionByTag(2, node);
    manager->removeAllActionsByTag(2, node);
    EXPECT_EQ(manager->getActionByTag(2, node), moved);

    // A mask of 0 shares no bit with any action, so all five stay.
    manager->removeActionsByFlags(0, node);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 5);

    // Removes the first match only, so t1b becomes the first action with tag 1.
    manager->removeActionByTag(1, node);
    EXPECT_EQ(manager->getActionByTag(1, node), t1b);

    // Bits 0 and 2: t1c and t3, not t1b (bit 1) nor the action owned elsewhere.
    manager->removeActionsByFlags(0b101, node);
    // Four actions were left before this call. One common bit is enough to match: t1c has 0b100
    // and t3 has 0b101, so t1b and moved remain.
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 2);
    EXPECT_EQ(manager->getActionByTag(3, node), nullptr);
    EXPECT_EQ(manager->getActionByTag(1, node), t1b);
    (void)t1c;
    (void)t3;

    // Adjacent matches are all removed; the last one empties nothing else.
    add("u1", 4, 0);
    add("u2", 4, 0);
    // u1 and u2 are neighbours in the list, so a loop that moved on after removing u1 would step
    // over u2.
    manager->removeAllActionsByTag(4, node);
    EXPECT_EQ(manager->getActionByTag(4, node), nullptr);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 2);

    // Removing the last actions by tag deletes the record.
    moved->setOwnerNode(node);
    manager->removeAllActionsByTag(2, node);
    manager->removeAllActionsByTag(1, node);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
}

TEST_F(ActionManagerTest, NullsAndNodesWithoutActionsAreIgnored) {
    Node* node = Node::create();
    manager->removeAction(nullptr);
    manager->removeAllActionsFromTarget(nullptr);
    manager->removeAllActionsFromTarget(node);
    manager->removeActionByTag(1, node);
    manager->removeAllActionsByTag(1, node);
    manager->removeActionsByFlags(1, node);
    manager->pauseTarget(node);
    manager->resumeTarget(node);
    EXPECT_EQ(manager->getActionByTag(1, node), nullptr);

    // Capturing starts here, so the messages checked below come from the two adds.
    test::LogCapture capture;
    manager->addAction(nullptr, node, false);
    EXPECT_TRUE(capture.sawLineContaining("actionmanager: addAction with a null action"));
    manager->addAction(action("a"), nullptr, false);
    EXPECT_TRUE(
        capture.sawLineContaining("actionmanager: addAction of <Action | Tag = -1> with a null target"));
    manager->update(0.1f);
    // An empty log also shows that the action refused for its null target was not started.
    EXPECT_EQ(takeLog(), Lines{});
}

// Growing the list must neither lose nor double an entry: a count of 0 would mean a lost action, 2
// a repeated one. No frame ends during the test, so the raw pointers stay valid.
TEST_F(ActionManagerTest, GrowsANodesListBeyondItsFirstCapacity) {
    Node* node = Node::create();
    std::vector<ScriptedAction*> actions;
    for (int i = 0; i < 9; ++i) {
        actions.push_back(action(tessel::joinText("a", i)));
        manager->addAction(actions.back(), node, false);
    }
    manager->update(0.1f);
    for (ScriptedAction* a : actions) {
        EXPECT_EQ(a->steps, 1);
    }
}

TEST_F(ActionManagerTest, DestroyingTheManagerReleasesItsActionsAndNodes) {
    Node* node = Node::create();
    node->retain();
    endFrame();
    const unsigned int countBefore = node->getReferenceCount();
    bool destroyed = false;
    auto* own = new ActionManager();
    ScriptedAction* a = action("a");
    a->destroyed = &destroyed;
    own->addAction(a, node, false);
    endFrame();
    // The action is still running and was not removed beforehand, so the manager's destructor
    // alone has to release both the action and the node.
    own->release();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(node->getReferenceCount(), countBefore);
    node->release();
}

// Through the director: its manager steps before every other per-frame update, and a node's actions
// follow the node's running state.
TEST_F(ActionManagerTest, TheDirectorsManagerStepsFirstAndFollowsTheNodesRunningState) {
    Scheduler* scheduler = director->getScheduler();
    Node* node = Node::create();
    ScriptedAction* a = action("a");
    // Goes to the manager the node holds, which is the director's here, so the action is stepped
    // by the scheduler and not by the fixture's manager.
    node->runAction(a);
    scheduler->update(0.1f);
    EXPECT_EQ(a->steps, 0); // not running: added paused

    node->onEnter();
    struct Earliest {
        std::vector<std::string>* log;
        void update(float) { log->push_back("earliest update"); }
    } earliest{&log};
    // Scheduled at the first priority open to non-system updates; the action's line still comes
    // before it, so the manager runs ahead of that.
    scheduler->scheduleUpdate(&earliest, Scheduler::kPriorityNonSystemMin, false);
    takeLog();
    scheduler->update(0.1f);
    EXPECT_EQ(takeLog(), (Lines{"a step", "earliest update"}));

    node->pause();
    scheduler->update(0.1f);
    EXPECT_EQ(a->steps, 1);
    node->resume();
    scheduler->update(0.1f);
    EXPECT_EQ(a->steps, 2);

    // The scheduled object lives on the stack, so it must be taken out of the scheduler before the
    // test returns.
    scheduler->unscheduleUpdate(&earliest);
    node->onExit();
    // The fixture does not clear the director's manager. Cleaning up the node removes the action,
    // which would otherwise stay there with a pointer to this fixture's log.
    node->cleanup();
    EXPECT_EQ(node->getActionByTag(Action::kInvalidTag), nullptr);
}

} // namespace
} // namespace tessel
