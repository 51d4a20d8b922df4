// The node tree: child order, tags and names, the name search, the lifecycle and removal during walks.
#include "2d/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/ActionManager.h"
#include "2d/Scene.h"
#include "NodeTestSupport.h"
#include "support/LogCapture.h"

namespace tessel {
namespace {

using test::CountingAction;
using test::RecordingNode;

class NodeTreeTest : public test::NodeTest {
protected:
    RecordingNode* make(const std::string& name) { return RecordingNode::create(name, &log); }
    std::vector<std::string> drawOrder(Node* root) {
        log.clear();
        root->visit(nullptr, Mat4::IDENTITY, 0);
        std::vector<std::string> names;
        for (const std::string& line : log) {
            if (line.rfind("draw ", 0) == 0) {
                names.push_back(line.substr(5));
            }
        }
        return names;
    }
    static std::vector<std::string> namesOf(const RefVector<Node*>& nodes) {
        std::vector<std::string> names;
        for (Node* node : nodes) {
            names.push_back(node->getName());
        }
        return names;
    }
    std::vector<std::string> log;
};

TEST_F(NodeTreeTest, CreatesANodeWithTheDocumentedDefaults) {
    Node* node = Node::create();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getReferenceCount(), 1u); // held by the autorelease pool only
    EXPECT_EQ(node->getTag(), Node::kInvalidTag);
    EXPECT_EQ(node->getName(), "");
    EXPECT_EQ(node->getLocalZOrder(), 0);
    EXPECT_FALSE(node->isRunning());
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getCameraMask(), 1);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(node->getColor(), ColorRGB::WHITE);
    EXPECT_EQ(node->getScheduler(), director->getScheduler());
    EXPECT_EQ(node->getActionManager(), director->getActionManager());
    EXPECT_EQ(node->getEventDispatcher(), director->getEventDispatcher());
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getScene(), nullptr);

    node->setTag(5);
    EXPECT_EQ(node->getDescription(), "<Node | Tag = 5");
}

TEST_F(NodeTreeTest, DrawsChildrenByLocalZOrderThenOrderOfArrival) {
    Node* root = make("root");
    root->addChildWithZ(make("first-z1"), 1);
    root->addChildWithZ(make("z0"), 0);
    root->addChildWithZ(make("second-z1"), 1);
    // Before the walk the list is in insertion order.
    EXPECT_EQ(namesOf(root->getChildren()), (std::vector<std::string>{"first-z1", "z0", "second-z1"}));
    EXPECT_EQ(drawOrder(root), (std::vector<std::string>{"root", "z0", "first-z1", "second-z1"}));
    EXPECT_EQ(namesOf(root->getChildren()), (std::vector<std::string>{"z0", "first-z1", "second-z1"}));
}

TEST_F(NodeTreeTest, VisitsNegativeChildrenThenTheNodeThenTheOthersAtEveryLevel) {
    Node* root = make("root");
    Node* a = make("a");
    root->addChildWithZ(make("m1"), -1);
    root->addChildWithZ(a, 0);
    root->addChildWithZ(make("m2"), -2);
    root->addChildWithZ(make("p1"), 1);
    a->addChildWithZ(make("a.p"), 3);
    a->addChildWithZ(make("a.m"), -3);
    EXPECT_EQ(drawOrder(root), (std::vector<std::string>{"m2", "m1", "root", "a.m", "a", "a.p", "p1"}));

    // The model-view stack holds each node's matrix while it draws, and is balanced afterwards.
    a->setPositionXY(5.0f, 7.0f);
    drawOrder(root);
    auto* recorded = static_cast<RecordingNode*>(a);
    EXPECT_EQ(recorded->stackTopAtDraw, recorded->getModelViewTransform());
    EXPECT_FLOAT_EQ(recorded->stackTopAtDraw.m[12], 5.0f);
    EXPECT_EQ(director->getMatrix(MatrixStackType::ModelView), Mat4::IDENTITY);
}

TEST_F(NodeTreeTest, ReorderingHandsOutANewArrivalNumber) {
    Node* root = make("root");
    Node* a = make("a");
    Node* b = make("b");
    Node* c = make("c");
    root->addChild(a);
    root->addChild(b);
    root->addChild(c);
    EXPECT_EQ(drawOrder(root), (std::vector<std::string>{"root", "a", "b", "c"}));

    // The same z-order moves the child behind its siblings of that z-order.
    root->reorderChild(a, 0);
    EXPECT_EQ(drawOrder(root), (std::vector<std::string>{"root", "b", "c", "a"}));

    // setLocalZOrder with the current value changes nothing, not even the arrival number.
    const int arrival = b->getOrderOfArrival();
    b->setLocalZOrder(0);
    EXPECT_EQ(b->getOrderOfArrival(), arrival);
    EXPECT_EQ(drawOrder(root), (std::vector<std::string>{"root", "b", "c", "a"}));

    // A change goes through the parent's reorderChild.
    b->setLocalZOrder(-1);
    EXPECT_GT(b->getOrderOfArrival(), arrival);
    EXPECT_EQ(drawOrder(root), (std::vector<std::string>{"b", "root", "c", "a"}));

    // assignLocalZOrder stores the value without asking for a re-sort.
    c->assignLocalZOrder(5);
    EXPECT_EQ(c->getLocalZOrder(), 5);
    EXPECT_EQ(namesOf(root->getChildren()), (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(NodeTreeTest, FindsChildrenByTagAndByExactName) {
    Node* root = Node::create();
    Node* tagged = Node::create();
    Node* named = Node::create();
    Node* sameName = Node::create();
    root->addChildWithTag(tagged, 0, 42);
    root->addChildWithName(named, 0, "item");
    root->addChildWithName(sameName, 0, "item");
    root->addChildWithName(Node::create(), 0, "item2");

    EXPECT_EQ(root->getChildByTag(42), tagged);
    EXPECT_EQ(root->getChildByTag(7), nullptr);
    EXPECT_EQ(root->getChildByName("item"), named); // the first in list order
    EXPECT_EQ(root->getChildByName("ite"), nullptr);
    EXPECT_EQ(root->getChildByName("missing"), nullptr);
    EXPECT_EQ(root->getChildrenCount(), 4u);

    root->removeChildByTag(7); // nothing matches: nothing happens
    root->removeChildByName("missing");
    EXPECT_EQ(root->getChildrenCount(), 4u);
    root->removeChildByName("item");
    EXPECT_EQ(root->getChildByName("item"), sameName);
    root->removeChildByTag(42);
    EXPECT_EQ(root->getChildByTag(42), nullptr);
    EXPECT_EQ(root->getChildrenCount(), 2u);

    Node* stranger = Node::create();
    root->removeChild(stranger); // not a child: nothing
    EXPECT_EQ(root->getChildrenCount(), 2u);
}

TEST_F(NodeTreeTest, NamePatternsSelectTheDocumentedNodes) {
    // root
    // +- menu        +- ok, cancel
    // +- enemy       +- enemy
    // +- item2
    // +- ab
    // +- (no name)
    // +- group       +- enemy, ok
    // +- menu2       +- ok
    Node* root = make("root");
    auto add = [this](Node* parent, const std::string& name) {
        Node* node = make(name);
        parent->addChild(node);
        return node;
    };
    Node* menu = add(root, "menu");
    Node* menuOk = add(menu, "ok");
    add(menu, "cancel");
    Node* enemy = add(root, "enemy");
    Node* innerEnemy = add(enemy, "enemy");
    Node* item2 = add(root, "item2");
    Node* ab = add(root, "ab");
    Node* unnamed = add(root, "");
    Node* group = add(root, "group");
    Node* groupEnemy = add(group, "enemy");
    Node* groupOk = add(group, "ok");
    Node* menu2 = add(root, "menu2");
    Node* menu2Ok = add(menu2, "ok");

    struct Row {
        const char* name;
        std::string pattern;
        std::vector<Node*> expected;
    };
    const Row rows[] = {
        // Direct children first, then the same search inside each child in turn.
        {"recursive", "//enemy", {enemy, innerEnemy, groupEnemy}},
        {"path", "menu/ok", {menuOk}},
        {"path with an expression", "menu[0-9]*/ok", {menuOk, menu2Ok}},
        {"whole names only", "item", {}},
        {"expression", "item[0-9]+", {item2}},
        {"short pattern", "ab", {ab}},
        {"empty pattern", "", {unnamed}},
        {"no match", "nothing", {}},
        {"recursive path", "//group/ok", {groupOk}},
        {"one level further", "ok/..", {menuOk, groupOk, menu2Ok}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<Node*> found;
        root->enumerateChildren(row.pattern, [&found](Node* node) {
            found.push_back(node);
            return false;
        });
        EXPECT_EQ(found, row.expected);
    }

    // An invalid expression matches nothing and says why.
    {
        test::LogCapture capture;
        int calls = 0;
        root->enumerateChildren("[unclosed", [&calls](Node*) { return ++calls > 0; });
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(
            capture.sawLineContaining("node: name pattern '[unclosed' is not a valid regular expression"));
    }

    // The search stops at the first callback that returns true.
    std::vector<Node*> found;
    root->enumerateChildren("//enemy", [&found](Node* node) {
        found.push_back(node);
        return true;
    });
    EXPECT_EQ(found, std::vector<Node*>{enemy});
    // The node's own name is never tested.
    found.clear();
    enemy->enumerateChildren("//enemy", [&found](Node* node) {
        found.push_back(node);
        return false;
    });
    EXPECT_EQ(found, std::vector<Node*>{innerEnemy});
}

TEST_F(NodeTreeTest, TheCallbackOfASearchMayRemoveTheNodesItIsGiven) {
    Node* root = Node::create();
    for (int i = 0; i < 3; ++i) {
        Node* enemy = Node::create();
        enemy->setName("enemy");
        enemy->addChildWithName(Node::create(), 0, "enemy");
        root->addChild(enemy);
    }
    root->addChildWithName(Node::create(), 0, "friend");
    int calls = 0;
    root->enumerateChildren("//enemy", [&calls](Node* node) {
        ++calls;
        node->removeFromParent();
        return false;
    });
    // The three direct matches leave; their children left with them and are not searched.
    EXPECT_EQ(calls, 3);
    ASSERT_EQ(root->getChildrenCount(), 1u);
    EXPECT_EQ(root->getChildren().at(0)->getName(), "friend");
}

TEST_F(NodeTreeTest, ChildrenAreRetainedUntilRemovedOrTheParentGoes) {
    Node* parent = Node::create();
    parent->retain();
    Node* child = Node::create();
    Node* kept = Node::create();
    kept->retain();
    parent->addChild(child);
    parent->addChild(kept);
    EXPECT_EQ(child->getReferenceCount(), 2u); // the pool and the parent
    EXPECT_EQ(child->getParent(), parent);
    endFrame();
    EXPECT_EQ(child->getReferenceCount(), 1u);

    const long live = Ref::getLiveObjectCount();
    parent->removeChild(child);
    EXPECT_EQ(Ref::getLiveObjectCount(), live - 1); // the parent held the last reference

    parent->release();
    // A child that outlives its parent is left without a parent link.
    EXPECT_EQ(kept->getParent(), nullptr);
    kept->release();
}

TEST_F(NodeTreeTest, EntersChildrenBeforeTheParentRunsAndPausesTheParentBeforeTheyExit) {
    Node* root = make("root");
    Node* a = make("a");
    Node* b = make("b");
    root->addChild(a);
    a->addChild(b);
    root->addChild(make("c"));
    std::vector<bool> parentRunningAtChildEnter;
    b->setOnEnterCallback([&] { parentRunningAtChildEnter.push_back(a->isRunning()); });
    a->setOnExitCallback([&] { log.push_back("a's callback"); });

    root->onEnter();
    EXPECT_EQ(log, (std::vector<std::string>{"enter root", "enter a", "enter b", "enter c"}));
    EXPECT_EQ(parentRunningAtChildEnter, std::vector<bool>{false});
    EXPECT_TRUE(b->isRunning());
    EXPECT_TRUE(root->isRunning());

    log.clear();
    root->onEnterTransitionDidFinish();
    EXPECT_EQ(log, (std::vector<std::string>{"enterDone root", "enterDone a", "enterDone b", "enterDone c"}));

    // Removing from a running parent: exit calls in tree order, then cleanup.
    log.clear();
    a->retain();
    root->removeChild(a, true);
    EXPECT_EQ(log, (std::vector<std::string>{"exitStart a", "exitStart b", "exit a", "a's callback", "exit b",
                                             "cleanup a", "cleanup b"}));
    EXPECT_FALSE(a->isRunning());
    EXPECT_FALSE(b->isRunning());
    EXPECT_EQ(a->getParent(), nullptr);

    // Added to a running parent whose transition finished: entered at once, with the transition call.
    log.clear();
    root->addChild(a);
    a->release();
    EXPECT_EQ(log, (std::vector<std::string>{"enter a", "enter b", "enterDone a", "enterDone b"}));
    EXPECT_TRUE(a->isRunning());

    log.clear();
    root->onExit();
    EXPECT_EQ(log, (std::vector<std::string>{"exit root", "exit c", "exit a", "a's callback", "exit b"}));
    EXPECT_FALSE(root->isRunning());
    root->cleanup();
}

TEST_F(NodeTreeTest, RemoveAllChildrenExitsAndCleansEachChild) {
    Node* root = make("root");
    root->addChild(make("a"));
    root->addChild(make("b"));
    root->onEnter();
    log.clear();
    root->removeAllChildren();
    EXPECT_EQ(log, (std::vector<std::string>{"exitStart a", "exit a", "cleanup a", "exitStart b", "exit b",
                                             "cleanup b"}));
    EXPECT_EQ(root->getChildrenCount(), 0u);

    // Without cleanup, and on a parent that is not running: no exit calls at all.
    root->onExit();
    root->addChild(make("c"));
    log.clear();
    root->removeAllChildrenWithCleanup(false);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(root->getChildrenCount(), 0u);
    root->cleanup();
}

TEST_F(NodeTreeTest, LifecycleCallbacksMayRemoveNodesDuringTheWalk) {
    Node* root = make("root");
    Node* a = make("a");
    Node* b = make("b");
    Node* c = make("c");
    root->addChild(a);
    root->addChild(b);
    root->addChild(c);
    // a takes its next sibling out and then itself, while the parent walks its children.
    a->setOnEnterCallback([&] {
        b->removeFromParent();
        a->removeFromParent();
    });
    root->onEnter();
    // The removals clean up (the parent is not running yet, so there are no exit calls); b is skipped.
    EXPECT_EQ(log, (std::vector<std::string>{"enter root", "enter a", "cleanup b", "cleanup a", "enter c"}));
    EXPECT_EQ(namesOf(root->getChildren()), std::vector<std::string>{"c"});

    // A child removing itself while the running parent exits.
    Node* d = make("d");
    root->addChild(d);
    d->setOnExitCallback([d] { d->removeFromParentAndCleanup(false); });
    log.clear();
    root->onExit();
    EXPECT_EQ(namesOf(root->getChildren()), std::vector<std::string>{"c"});
    EXPECT_EQ(log, (std::vector<std::string>{"exit root", "exit c", "exit d"}));
    root->cleanup();
}

TEST_F(NodeTreeTest, ActionsOfANodeRunOnlyWhileItIsRunning) {
    ActionManager* actions = director->getActionManager();
    Node* root = Node::create();
    root->onEnter();

    Node* offstage = Node::create();
    CountingAction* action = CountingAction::create();
    offstage->runAction(action);
    actions->update(0.1f);
    EXPECT_EQ(action->steps, 0); // not running yet

    root->addChild(offstage);
    EXPECT_TRUE(offstage->isRunning());
    actions->update(0.1f);
    EXPECT_EQ(action->steps, 1);

    // Removed without cleanup: the action stays, paused, and runs again when the node returns.
    offstage->retain();
    root->removeChild(offstage, false);
    actions->update(0.1f);
    EXPECT_EQ(action->steps, 1);
    EXPECT_EQ(actions->getNumberOfRunningActionsInTarget(offstage), 1);
    root->addChild(offstage);
    actions->update(0.1f);
    EXPECT_EQ(action->steps, 2);

    // Removed with cleanup: the action is gone for good.
    root->removeChild(offstage, true);
    EXPECT_EQ(actions->getNumberOfRunningActionsInTarget(offstage), 0);
    offstage->release();

    root->onExit();
    root->cleanup();
}

TEST_F(NodeTreeTest, GetSceneAnswersOnlyForTreesUnderAScene) {
    Scene* scene = Scene::create();
    ASSERT_NE(scene, nullptr);
    Node* layer = Node::create();
    Node* leaf = Node::create();
    scene->addChild(layer);
    layer->addChild(leaf);
    EXPECT_EQ(leaf->getScene(), scene);
    EXPECT_EQ(layer->getScene(), scene);
    EXPECT_EQ(scene->getScene(), nullptr); // a scene asked about itself

    Node* root = Node::create();
    Node* other = Node::create();
    root->addChild(other);
    EXPECT_EQ(other->getScene(), nullptr);
}

TEST_F(NodeTreeTest, HoldsTheUserObjectAndNotTheUserData) {
    Node* node = Node::create();
    Node* object = Node::create();
    node->setUserObject(object);
    EXPECT_EQ(object->getReferenceCount(), 2u);
    node->setUserObject(object); // the same object again keeps one reference
    EXPECT_EQ(object->getReferenceCount(), 2u);
    node->setUserObject(nullptr);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    int data = 3;
    node->setUserData(&data);
    EXPECT_EQ(node->getUserData(), &data);
}

} // namespace
} // namespace tessel
