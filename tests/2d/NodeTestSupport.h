// Shared pieces of the scene-graph tests: a fixture with the director in place, a node that records its
// lifecycle and draw calls, and an action that counts its steps.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Action.h"
#include "2d/Node.h"
#include "base/Director.h"
#include "support/TesselTest.h"

namespace tessel::test {

/// The director (and its managers) live for the whole process; they are made before the leak count
/// starts.
class NodeTest : public TesselTest {
protected:
    void SetUp() override {
        director = Director::getInstance();
        TesselTest::SetUp();
    }
    Director* director = nullptr;
};

/// A node that appends "<event> <name>" lines to a shared log: draw, update and the lifecycle calls,
/// each with whether the node counted as running at that moment.
class RecordingNode : public Node {
public:
    static RecordingNode* create(const std::string& name, std::vector<std::string>* log) {
        auto* node = new RecordingNode(log);
        node->init();
        node->setName(name);
        node->autorelease();
        return node;
    }

    void draw(Renderer*, const Mat4& transform, uint32_t flags) override {
        note("draw");
        lastDrawTransform = transform;
        lastDrawFlags = flags;
        stackTopAtDraw = _director->getMatrix(MatrixStackType::ModelView);
        ++drawCount;
    }
    void update(float dt) override {
        note("update");
        updateSeconds += dt;
        Node::update(dt);
    }
    void onEnter() override {
        note("enter");
        Node::onEnter();
    }
    void onExit() override {
        note("exit");
        Node::onExit();
    }
    void onEnterTransitionDidFinish() override {
        note("enterDone");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        note("exitStart");
        Node::onExitTransitionDidStart();
    }
    void cleanup() override {
        note("cleanup");
        Node::cleanup();
    }
    void updateColor() override { ++updateColorCount; }

    void tick(float) { note("tick"); }

    Mat4 lastDrawTransform;
    Mat4 stackTopAtDraw;
    uint32_t lastDrawFlags = 0;
    int drawCount = 0;
    int updateColorCount = 0;
    float updateSeconds = 0.0f;

private:
    explicit RecordingNode(std::vector<std::string>* log) : _log(log) {}
    void note(const char* event) {
        if (_log) {
            _log->push_back(std::string(event) + " " + getName());
        }
    }
    std::vector<std::string>* _log;
};

/// An action that never finishes and counts its steps.
class CountingAction : public Action {
public:
    static CountingAction* create(int tag = kInvalidTag) {
        auto* action = new CountingAction();
        action->setTag(tag);
        action->autorelease();
        return action;
    }
    bool isDone() const override { return false; }
    void step(float) override { ++steps; }
    int steps = 0;
};

} // namespace tessel::test
