// Shared pieces of the action tests: a fixture that drives its own action manager with a fixed frame
// time, and an interval action that writes every start, update and stop to a log.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "2d/ActionInterval.h"
#include "2d/ActionManager.h"
#include "2d/Node.h"
#include "NodeTestSupport.h"
#include "base/RefVector.h"

namespace tessel::test {

using Lines = std::vector<std::string>;

/// Writes "<name> start", "<name> <fraction>" (as %g) and "<name> stop" to a shared log and keeps the
/// fractions it was given. Its clone and reverse write under the same name.
class RecordingInterval : public ActionInterval {
public:
    static RecordingInterval* create(const std::string& name, float durationSeconds, Lines* log) {
        auto* action = new RecordingInterval(name, log);
        action->initWithDuration(durationSeconds);
        action->autorelease();
        return action;
    }
    RecordingInterval* clone() const override { return create(_name, _duration, _log); }
    RecordingInterval* reverse() const override { return create(_name, _duration, _log); }
    void startWithTarget(Node* target) override {
        _log->push_back(_name + " start");
        ActionInterval::startWithTarget(target);
    }
    void stop() override {
        _log->push_back(_name + " stop");
        ActionInterval::stop();
    }
    void update(float time) override {
        char text[64];
        std::snprintf(text, sizeof(text), "%s %g", _name.c_str(), static_cast<double>(time));
        _log->push_back(text);
        fractions.push_back(time);
    }

    std::vector<float> fractions;

private:
    RecordingInterval(std::string name, Lines* log) : _name(std::move(name)), _log(log) {}
    std::string _name;
    Lines* _log;
};

/// Nodes made by node() run their actions on the fixture's manager, which frames() steps with a fixed
/// time; whatever still runs at the end is removed so nothing outlives the test.
class ActionTest : public NodeTest {
protected:
    void SetUp() override {
        NodeTest::SetUp();
        manager = new ActionManager();
    }
    void TearDown() override {
        for (Node* n : _nodes) {
            manager->removeAllActionsFromTarget(n);
        }
        _nodes.clear();
        manager->release();
        endFrame();
        NodeTest::TearDown();
    }

    Node* node() {
        Node* n = Node::create();
        n->setActionManager(manager);
        _nodes.pushBack(n);
        return n;
    }

    /// Adds the action to the node, unpaused; it is started at once and stepped from the next frame.
    template <class A> A* run(A* action, Node* target) {
        manager->addAction(action, target, false);
        return action;
    }

    /// Runs n action passes of dt seconds each.
    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) {
            manager->update(dt);
        }
    }

    Lines takeLog() {
        Lines taken;
        taken.swap(log);
        return taken;
    }

    ActionManager* manager = nullptr;
    Lines log;

private:
    RefVector<Node*> _nodes;
};

} // namespace tessel::test
