/*
 * Checks the static script hooks and the Ref destructor, first with no engine and then with a
 * counting fake installed. The manager is process-wide state, so the first test calls
 * destroyInstance before it starts, to drop whatever an earlier test left, and the second calls it
 * at its end. The fake reports through pointers to the test's own counters, while its flag and
 * last event type are read directly.
 */
#include "base/ScriptEngineManager.h"

#include <gtest/gtest.h>

#include "base/Ref.h"

namespace tessel {
namespace {

class Plain : public Ref {};

// Counts what the engine is asked; installed only by the test that needs it.
class CountingEngine : public ScriptEngineProtocol {
public:
    // The counters belong to the caller and must stay alive while the engine is installed, because
    // any Ref destroyed in that time may still write through them.
    explicit CountingEngine(ScriptType type, int* removals, int* events)
        : _type(type), _removals(removals), _events(events) {}
    ScriptType getScriptType() override { return _type; }
    void removeScriptObjectByObject(Ref*) override { ++*_removals; }
    void removeScriptHandler(int) override {}
    int sendEvent(ScriptEvent* event) override {
        ++*_events;
        lastType = event->type;
        return 1;
    }
    void setCalledFromScript(bool value) override { calledFromScript = value; }
    bool isCalledFromScript() override { return calledFromScript; }

    bool calledFromScript = false;
    ScriptEventType lastType = ScriptEventType::NodeEvent;

private:
    ScriptType _type;
    int* _removals;
    int* _events;
};

TEST(ScriptEngineManager, WithNoEngineEveryHookDoesNothingAndAnswersFalse) {
    ScriptEngineManager::destroyInstance();
    EXPECT_EQ(ScriptEngineManager::peekScriptEngine(), nullptr);
    EXPECT_FALSE(ScriptEngineManager::sendActionEvent(nullptr, 0, nullptr));
    // Relies on the node steps being consecutive integers from kNodeOnEnter to kNodeOnCleanup.
    for (int step = kNodeOnEnter; step <= kNodeOnCleanup; ++step) {
        EXPECT_FALSE(ScriptEngineManager::sendNodeEvent(nullptr, step));
        EXPECT_FALSE(ScriptEngineManager::sendNodeEventExtended(nullptr, step));
        EXPECT_FALSE(ScriptEngineManager::sendNodeEventPlain(nullptr, step));
    }
    (new Plain())->release(); // the destructor asks no engine
    // getInstance creates the manager here, and a fresh manager has no engine.
    EXPECT_EQ(ScriptEngineManager::getInstance()->getScriptEngine(), nullptr);
}

TEST(ScriptEngineManager, AnInstalledEngineHearsTheHooksAndTheDestructor) {
    int removals = 0;
    int events = 0;
    auto* engine = new CountingEngine(ScriptType::Kind1, &removals, &events);
    ScriptEngineManager::getInstance()->setScriptEngine(engine);

    auto* unbound = new Plain();
    unbound->release();
    EXPECT_EQ(removals, 0); // kind 1 and no script id: nothing to drop
    auto* bound = new Plain();
    bound->_scriptID = 5;
    bound->release();
    EXPECT_EQ(removals, 1);

    EXPECT_TRUE(ScriptEngineManager::sendActionEvent(nullptr, 3, nullptr));
    EXPECT_EQ(engine->lastType, ScriptEventType::ActionEvent);

    engine->calledFromScript = true;
    EXPECT_FALSE(ScriptEngineManager::sendNodeEventExtended(nullptr, kNodeOnEnter));
    EXPECT_TRUE(engine->calledFromScript); // the extended form leaves the flag set
    EXPECT_FALSE(ScriptEngineManager::sendNodeEvent(nullptr, kNodeOnEnter));
    EXPECT_FALSE(engine->calledFromScript); // the plain node form clears it
    EXPECT_TRUE(ScriptEngineManager::sendNodeEvent(nullptr, kNodeOnExit));
    // Set again to show that sendNodeEventPlain reaches the engine whatever the flag says.
    engine->calledFromScript = true;
    EXPECT_TRUE(ScriptEngineManager::sendNodeEventPlain(nullptr, kNodeOnExit));
    // The three are the action event, the exit sent after the flag was cleared, and the plain
    // exit. The two refused kNodeOnEnter calls did not reach sendEvent.
    EXPECT_EQ(events, 3);

    ScriptEngineManager::destroyInstance();
    EXPECT_EQ(ScriptEngineManager::peekScriptEngine(), nullptr);
}

} // namespace
} // namespace tessel
