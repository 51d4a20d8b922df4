#include "2d/ComponentContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "2d/Component.h"
#include "2d/Node.h"
#include "NodeTestSupport.h"
#include "base/Scheduler.h"
#include "base/TextJoin.h"

namespace tessel {
namespace {

// Writes "<event> <name>" for every callback, with the owner it had at that moment.
class RecordingComponent : public Component {
public:
    static RecordingComponent* create(const std::string& name, std::vector<std::string>* log) {
        auto* component = new RecordingComponent(log);
        component->init();
        component->setName(name);
        component->autorelease();
        return component;
    }
    void update(float dt) override {
        note("update");
        seconds += dt;
        if (onUpdate) {
            onUpdate();
        }
    }
    void onEnter() override { note("enter"); }
    void onExit() override { note("exit"); }
    void onAdd() override { note(getOwner() ? "add" : "add without owner"); }
    void onRemove() override { note(getOwner() ? "remove" : "remove without owner"); }

    std::function<void()> onUpdate;
    float seconds = 0.0f;

private:
    explicit RecordingComponent(std::vector<std::string>* log) : _log(log) {}
    void note(const char* event) { _log->push_back(std::string(event) + " " + getName()); }
    std::vector<std::string>* _log;
};

class ComponentContainerTest : public test::NodeTest {
protected:
    void TearDown() override {
        endFrame();
        NodeTest::TearDown();
    }
    RecordingComponent* component(const std::string& name) { return RecordingComponent::create(name, &log); }
    std::vector<std::string> takeLog() {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }
    // One frame of the director's scheduler.
    void frame(float dt = 0.1f) { director->getScheduler()->update(dt); }

    std::vector<std::string> log;
};

using Lines = std::vector<std::string>;

TEST_F(ComponentContainerTest, FilesComponentsByNameAndKeepsTheFirstOfAName) {
    Node* owner = Node::create();
    ComponentContainer container(owner);
    EXPECT_TRUE(container.isEmpty());
    RecordingComponent* first = component("move");
    RecordingComponent* second = component("move");
    const unsigned int secondCount = second->getReferenceCount();

    EXPECT_TRUE(container.add(first));
    EXPECT_FALSE(container.add(second));
    EXPECT_EQ(takeLog(), Lines{"add move"}); // the refused one gets no onAdd
    EXPECT_EQ(second->getReferenceCount(), secondCount);
    EXPECT_EQ(second->getOwner(), nullptr);
    EXPECT_EQ(container.get("move"), first);
    EXPECT_EQ(first->getOwner(), owner);
    EXPECT_EQ(container.get("other"), nullptr);

    // Removing by pointer removes whatever is filed under that name.
    EXPECT_TRUE(container.remove(second));
    EXPECT_EQ(takeLog(), Lines{"remove move"}); // onRemove runs before the owner is cleared
    EXPECT_EQ(first->getOwner(), nullptr);
    EXPECT_TRUE(container.isEmpty());
    EXPECT_FALSE(container.remove("move"));
    EXPECT_FALSE(container.remove(static_cast<Component*>(nullptr)));
}

TEST_F(ComponentContainerTest, ComponentsFollowTheirNodesLifecycleAndUpdates) {
    Node* owner = Node::create();
    owner->onEnter(); // running before the component arrives
    RecordingComponent* move = component("move");
    move->setEnabled(false); // disabled components are updated all the same
    EXPECT_TRUE(owner->addComponent(move));
    EXPECT_EQ(owner->getComponent("move"), move);
    EXPECT_EQ(takeLog(), Lines{"add move"}); // no enter: the owner entered before

    frame(0.25f);
    EXPECT_EQ(takeLog(), Lines{"update move"});
    EXPECT_FLOAT_EQ(move->seconds, 0.25f);

    owner->onExit();
    frame();
    owner->onEnter();
    frame();
    EXPECT_EQ(takeLog(), (Lines{"exit move", "enter move", "update move"}));

    owner->onExit();
    owner->cleanup();
}

TEST_F(ComponentContainerTest, RemovingAllStopsTheOwnersUpdateButRemovingTheLastDoesNot) {
    test::RecordingNode* owner = test::RecordingNode::create("owner", &log);
    owner->onEnter();
    owner->addComponent(component("a"));
    EXPECT_FALSE(owner->addComponent(component("a"))); // refused, the update stays scheduled
    EXPECT_TRUE(owner->removeComponentByName("a"));
    takeLog();
    frame();
    EXPECT_EQ(takeLog(), Lines{"update owner"});

    owner->addComponent(component("b"));
    owner->addComponent(component("c"));
    owner->removeAllComponents();
    Lines removed = takeLog();
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (Lines{"add b", "add c", "remove b", "remove c"}));
    frame();
    EXPECT_EQ(takeLog(), Lines{});
    EXPECT_EQ(owner->getComponent("b"), nullptr);

    owner->onExit();
    owner->cleanup();
}

TEST_F(ComponentContainerTest, AComponentMayRemoveComponentsOrItsOwnerDuringTheUpdate) {
    Node* parent = Node::create();
    parent->retain();
    parent->onEnter();
    Node* owner = Node::create();
    parent->addChild(owner);
    RecordingComponent* a = component("a");
    RecordingComponent* b = component("b");
    owner->addComponent(a);
    owner->addComponent(b);
    endFrame(); // the parent holds the owner, the container the components
    takeLog();

    // Whichever runs first removes the other component, then itself, then takes the owner out of the
    // tree: the owner, kept alive for the pass, is destroyed after it.
    auto removeAll = [owner](const std::string& other, const std::string& self) {
        return [owner, other, self] {
            owner->removeComponentByName(other);
            owner->removeComponentByName(self);
            owner->removeFromParent();
        };
    };
    a->onUpdate = removeAll("b", "a");
    b->onUpdate = removeAll("a", "b");
    frame();
    Lines lines = takeLog();
    // The component removed by the first is not updated any more.
    ASSERT_EQ(lines.size(), 3u);
    const std::string first = lines[0].substr(7);
    const std::string other = first == "a" ? "b" : "a";
    EXPECT_EQ(lines, (Lines{tessel::joinText("update ", first), tessel::joinText("remove ", other),
                            tessel::joinText("remove ", first)}));
    EXPECT_EQ(parent->getChildrenCount(), 0u);

    parent->onExit();
    parent->cleanup();
    parent->release();
}

} // namespace
} // namespace tessel
