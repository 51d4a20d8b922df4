/*
 * Checks the order, timing and lifetime rules of listener dispatch with one custom event, "tap".
 * Listeners append their name to _calls, and tap() empties that list, dispatches once and returns
 * it, so an expected list reads as a call order. SetUp makes a scene the running one, because node
 * listeners take both their order and their paused state from the scene graph. Cases that add or
 * remove listeners inside a callback compare reference counts during and after the dispatch, since
 * such changes are applied only when the outermost dispatch ends.
 */
#include "base/EventDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "EventTestFixture.h"
#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"

namespace tessel {
namespace {

class EventDispatcherTest : public test::EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        _scene = Scene::create();
        // runWithScene() only makes the scene pending; setNextScene() does the switch. Without it
        // there would be no running scene to order the node listeners by.
        _director->runWithScene(_scene);
        _director->setNextScene();
    }

    /// A custom listener for "tap" that records its name.
    EventListenerCustom* recorder(const std::string& name) {
        // The name is captured by value because the listener outlives the caller's string.
        return EventListenerCustom::create("tap", [this, name](EventCustom*) { _calls.push_back(name); });
    }

    // The sign of the priority picks the stage: negative ones run before the node listeners,
    // positive ones after them. Within a stage the lower number goes first.
    EventListenerCustom* fixed(const std::string& name, int priority) {
        EventListenerCustom* listener = recorder(name);
        _dispatcher->addEventListenerWithFixedPriority(listener, priority);
        return listener;
    }

    // The listener has no number of its own: its place follows from where the node is drawn, and
    // it stays silent while the node is paused or has not entered a running scene.
    EventListenerCustom* onNode(const std::string& name, Node* node) {
        EventListenerCustom* listener = recorder(name);
        _dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }

    // Siblings with equal localZ are drawn in the order they were added, so the later child is on
    // top and hears the event first.
    Node* child(Node* parent, int localZ = 0) {
        Node* node = Node::create();
        parent->addChildWithZ(node, localZ);
        return node;
    }

    // A callback that nests a dispatch calls dispatchCustomEvent() itself, since tap() would wipe
    // what the outer walk has recorded.
    std::vector<std::string> tap() {
        _calls.clear();
        _dispatcher->dispatchCustomEvent("tap");
        return _calls;
    }

    using Calls = std::vector<std::string>;
    Scene* _scene = nullptr;
};

// Registration order is shuffled against the expected one: "+7" goes in first and is called last.
// Both nodes have local z 0, so above, added second, is on top and comes before below.
TEST_F(EventDispatcherTest, CallsNegativeFixedThenNodesTopMostFirstThenPositiveFixed) {
    fixed("+7", 7);
    fixed("-1", -1);
    Node* below = child(_scene);
    Node* above = child(_scene);
    onNode("below", below);
    fixed("+1", 1);
    onNode("above", above);
    fixed("-5", -5);
    EXPECT_EQ(tap(), (Calls{"-5", "-1", "above", "below", "+1", "+7"}));
    // Sorted once; the order holds for the next dispatch.
    EXPECT_EQ(tap(), (Calls{"-5", "-1", "above", "below", "+1", "+7"}));
}

TEST_F(EventDispatcherTest, AStoppedEventReachesNoLaterListenerInAnyStage) {
    const struct {
        const char* stopper;
        Calls expected;
    } rows[] = {
        {"-1", {"-2", "-1"}},
        {"above", {"-2", "-1", "above"}},
        {"below", {"-2", "-1", "above", "below"}},
        {"+1", {"-2", "-1", "above", "below", "+1"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stopper);
        // The listeners of the previous row would otherwise still answer, and its stopper could
        // end this row's dispatch early.
        _dispatcher->removeCustomEventListeners("tap");
        Node* below = child(_scene);
        Node* above = child(_scene);
        const std::string stopper = row.stopper;
        // With a node given, priority is not used.
        auto add = [&](const std::string& name, int priority, Node* node) {
            // Both strings are captured by value: the listener is called after add() has returned.
            auto* listener = EventListenerCustom::create("tap", [this, name, stopper](EventCustom* event) {
                _calls.push_back(name);
                if (name == stopper) {
                    event->stopPropagation();
                }
            });
            if (node != nullptr) {
                _dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
            } else {
                _dispatcher->addEventListenerWithFixedPriority(listener, priority);
            }
        };
        add("-2", -2, nullptr);
        add("-1", -1, nullptr);
        add("above", 0, above);
        add("below", 0, below);
        add("+1", 1, nullptr);
        add("+2", 2, nullptr);
        EXPECT_EQ(tap(), row.expected);
    }
}

TEST_F(EventDispatcherTest, OrdersNodeListenersByGlobalZThenDrawingOrder) {
    Node* parent = child(_scene);
    Node* firstSibling = child(parent);
    Node* secondSibling = child(parent);
    Node* behindParent = child(parent, -1);
    Node* grandChild = child(firstSibling);
    onNode("parent", parent);
    onNode("firstSibling", firstSibling);
    onNode("secondSibling", secondSibling);
    onNode("behindParent", behindParent);
    onNode("grandChild", grandChild);
    // Drawing order: behindParent, parent, firstSibling, grandChild, secondSibling.
    EXPECT_EQ(tap(), (Calls{"secondSibling", "grandChild", "firstSibling", "parent", "behindParent"}));

    // Raising a node's global z puts it ahead of every node with a lower one.
    behindParent->setGlobalZOrder(1);
    EXPECT_EQ(tap(), (Calls{"behindParent", "secondSibling", "grandChild", "firstSibling", "parent"}));

    // A local z change re-sorts at the next dispatch.
    firstSibling->setLocalZOrder(5);
    EXPECT_EQ(tap(), (Calls{"behindParent", "grandChild", "firstSibling", "secondSibling", "parent"}));
}

TEST_F(EventDispatcherTest, NodesOutsideTheRunningSceneComeLast) {
    Node* detached = Node::create();
    onNode("detached", detached);
    detached->resume(); // unpauses its listeners without a scene
    Node* inScene = child(_scene);
    onNode("inScene", inScene);
    EXPECT_EQ(tap(), (Calls{"inScene", "detached"}));
    _dispatcher->removeEventListenersForTarget(detached);
}

TEST_F(EventDispatcherTest, WithoutARunningSceneTheOldOrderHoldsAndTheSortWaits) {
    Node* first = child(_scene);
    Node* second = child(_scene);
    onNode("first", first);
    onNode("second", second);
    EXPECT_EQ(tap(), (Calls{"second", "first"}));

    // Detach the running scene: the next sort has no root and must wait.
    Scene* scene = _scene;
    // Popping takes the scene off the director's stack, so the test holds a reference until the
    // director runs the scene again.
    scene->retain();
    _director->popScene();
    _director->setNextScene();
    ASSERT_EQ(_director->getRunningScene(), nullptr);
    // Outside a running scene the node listeners are paused. Without these calls the next tap
    // would reach nobody and say nothing about the order.
    first->resume();
    second->resume();
    // With z 3, first belongs on top, but the order stays second, first until a running scene
    // gives the sort a root. The change must not be forgotten meanwhile: the last tap expects
    // first, second.
    first->setLocalZOrder(3);
    EXPECT_EQ(tap(), (Calls{"second", "first"}));

    _director->runWithScene(scene);
    _director->setNextScene();
    scene->release();
    EXPECT_EQ(tap(), (Calls{"first", "second"}));
}

TEST_F(EventDispatcherTest, ChangesMadeDuringADispatchWaitForItsEnd) {
    // A callback that removes itself and registers another listener.
    EventListenerCustom* late = recorder("late");
    late->retain();
    EventListenerCustom* self = nullptr;
    unsigned registeredCount = 0;
    // Captures by reference, because self and registeredCount get their final values only after
    // this lambda has been created.
    self = EventListenerCustom::create("tap", [&](EventCustom*) {
        _calls.push_back("self");
        _dispatcher->removeEventListener(self);
        _dispatcher->addEventListenerWithFixedPriority(late, 5);
        // The dispatcher keeps its reference until the dispatch ends.
        EXPECT_EQ(self->getReferenceCount(), registeredCount);
        EXPECT_FALSE(late->isPaused());
    });
    // The test's own reference keeps the listener readable after the dispatcher has dropped its
    // one.
    self->retain();
    _dispatcher->addEventListenerWithFixedPriority(self, 1);
    registeredCount = self->getReferenceCount();
    fixed("after", 2);

    // late has priority 5 and would follow "after" in this very walk if the registration took
    // effect at once.
    EXPECT_EQ(tap(), (Calls{"self", "after"}));
    EXPECT_FALSE(self->isRegistered());
    EXPECT_EQ(self->getReferenceCount(), registeredCount - 1);
    EXPECT_TRUE(late->isRegistered());
    EXPECT_EQ(tap(), (Calls{"after", "late"}));
    self->release();
    late->release();
}

TEST_F(EventDispatcherTest, AListenerRemovedByAnotherIsNotCalledAndReleasedOnce) {
    EventListenerCustom* victim = fixed("victim", 2);
    const unsigned registeredCount = victim->getReferenceCount();
    auto* remover = EventListenerCustom::create("tap", [&](EventCustom*) {
        _calls.push_back("remover");
        _dispatcher->removeEventListener(victim);
        // Removing twice must release once: the count checked at the end is lower by one, not by
        // two.
        _dispatcher->removeEventListener(victim);
        // A nested dispatch of another event applies nothing yet.
        _dispatcher->dispatchCustomEvent("other");
        EXPECT_EQ(victim->getReferenceCount(), registeredCount);
    });
    _dispatcher->addEventListenerWithFixedPriority(remover, 1);
    EXPECT_EQ(tap(), (Calls{"remover"}));
    EXPECT_EQ(victim->getReferenceCount(), registeredCount - 1);
}

TEST_F(EventDispatcherTest, ANestedDispatchOfTheSameIdDoesNotReorderTheOuterWalk) {
    Node* low = child(_scene);
    Node* high = child(_scene);
    onNode("low", low);
    int depth = 0;
    auto* listener = EventListenerCustom::create("tap", [&](EventCustom*) {
        // depth tells the two walks apart: 0 in the outer one, 1 while the nested dispatch runs.
        _calls.push_back(depth == 0 ? "high" : "high nested");
        if (depth == 0) {
            ++depth;
            // Re-sorting now would give low, high. An outer walk standing on the first entry could
            // then meet high a second time and miss low.
            low->setLocalZOrder(10); // low is now drawn last
            _dispatcher->dispatchCustomEvent("tap");
            --depth;
        }
    });
    _dispatcher->addEventListenerWithSceneGraphPriority(listener, high);
    tap();
    // Each listener once in the outer walk: the list under walk is not re-sorted.
    EXPECT_EQ(_calls, (Calls{"high", "high nested", "low", "low"}));
    // Before this walk the list is sorted with low on top. low is called, then high, whose nested
    // dispatch adds the last two entries, low and "high nested".
    EXPECT_EQ(tap(), (Calls{"low", "high", "low", "high nested"}));
}

TEST_F(EventDispatcherTest, NodeListenersFollowTheNodesRunningAndPausedState) {
    Node* offStage = Node::create();
    offStage->retain();
    onNode("offStage", offStage);
    EXPECT_EQ(tap(), Calls{});

    Node* parent = child(_scene);
    Node* kid = child(parent);
    onNode("parent", parent);
    onNode("kid", kid);
    // pause() stops the listeners of this node alone; the calls below pass true to take in the
    // children as well.
    parent->pause();
    EXPECT_EQ(tap(), Calls{"kid"});
    _dispatcher->pauseEventListenersForTarget(parent, true);
    EXPECT_EQ(tap(), Calls{});
    _dispatcher->resumeEventListenersForTarget(parent, true);
    EXPECT_EQ(tap(), (Calls{"kid", "parent"}));

    // Entering the scene resumes the waiting listener.
    _scene->addChild(offStage);
    // The scene now holds the node, so the test can give up its reference. As the last child
    // added, the node is on top and comes first.
    offStage->release();
    EXPECT_EQ(tap(), (Calls{"offStage", "kid", "parent"}));
}

TEST_F(EventDispatcherTest, ADestroyedNodeTakesItsListenersWithIt) {
    Node* node = Node::create();
    node->retain();
    _scene->addChild(node);
    EventListenerCustom* listener = onNode("node", node);
    // Keeps the listener alive past its node, so that its state can still be read.
    listener->retain();
    _scene->removeChild(node);
    node->release();
    endFrame();
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_EQ(listener->getAssociatedNode(), nullptr);
    EXPECT_EQ(tap(), Calls{});
    listener->release();
}

TEST_F(EventDispatcherTest, RemovingAllListenersKeepsTheEnginesOwnIds) {
    const char* internal[] = {"event_come_to_foreground", "event_come_to_background",
                              "event_renderer_recreated"};
    for (const char* name : internal) {
        // Capturing the bare pointer is fine, as it points to a string literal that lives as long
        // as the program.
        _dispatcher->addCustomEventListener(name, [this, name](EventCustom*) { _calls.push_back(name); });
    }
    fixed("tap", 1);
    onNode("node", child(_scene));
    _dispatcher->removeAllEventListeners();
    // This also empties _calls, so the list checked at the end holds just the three events sent
    // below.
    EXPECT_EQ(tap(), Calls{});
    for (const char* name : internal) {
        _dispatcher->dispatchCustomEvent(name);
    }
    EXPECT_EQ(_calls,
              (Calls{"event_come_to_foreground", "event_come_to_background", "event_renderer_recreated"}));
}

TEST_F(EventDispatcherTest, RemovingAllListenersDuringADispatchSkipsTheRestAndTidiesLater) {
    auto* wiper = EventListenerCustom::create("tap", [this](EventCustom*) {
        _calls.push_back("wiper");
        // other is still ahead in the walk at this point. It must be skipped now, and the
        // dispatcher's reference to it goes when the dispatch ends.
        _dispatcher->removeAllEventListeners();
    });
    _dispatcher->addEventListenerWithFixedPriority(wiper, 1);
    EventListenerCustom* other = fixed("other", 2);
    const unsigned registeredCount = other->getReferenceCount();
    EXPECT_EQ(tap(), Calls{"wiper"});
    EXPECT_FALSE(other->isRegistered());
    EXPECT_EQ(other->getReferenceCount(), registeredCount - 1);
    EXPECT_EQ(tap(), Calls{});
}

TEST_F(EventDispatcherTest, DispatchesNothingWhileDisabled) {
    fixed("a", 1);
    // An event sent while disabled is dropped, not queued: after enabling, one tap gives one "a".
    _dispatcher->setEnabled(false);
    EXPECT_EQ(tap(), Calls{});
    _dispatcher->setEnabled(true);
    EXPECT_EQ(tap(), Calls{"a"});
}

} // namespace
} // namespace tessel
