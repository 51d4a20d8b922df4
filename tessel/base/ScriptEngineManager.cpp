/*
 * Owns one script engine behind a holder made on demand, and passes action and node events to it.
 * Each send hook looks the engine up through peekScriptEngine, so sending never creates the
 * holder. The hook then wraps its arguments in a ScriptEvent and turns the engine's integer answer
 * into a bool.
 */
#include "base/ScriptEngineManager.h"

namespace tessel {

namespace {

ScriptEngineManager* s_scriptEngineManager = nullptr;

bool sendNodeStep(ScriptEngineProtocol* engine, Node* node, int step) {
    // The event points at this local data and at the step parameter, so both are valid only until
    // sendEvent returns.
    BasicScriptData data{node, &step};
    ScriptEvent event{ScriptEventType::NodeEvent, &data};
    return engine->sendEvent(&event) != 0;
}

} // namespace

ScriptEngineManager* ScriptEngineManager::getInstance() {
    if (!s_scriptEngineManager) {
        s_scriptEngineManager = new ScriptEngineManager();
    }
    return s_scriptEngineManager;
}

void ScriptEngineManager::destroyInstance() {
    delete s_scriptEngineManager;
    // Cleared so that a later getInstance makes a new holder instead of returning the deleted one.
    s_scriptEngineManager = nullptr;
}

ScriptEngineProtocol* ScriptEngineManager::peekScriptEngine() {
    return s_scriptEngineManager ? s_scriptEngineManager->_scriptEngine : nullptr;
}

ScriptEngineManager::~ScriptEngineManager() {
    removeScriptEngine();
}

void ScriptEngineManager::setScriptEngine(ScriptEngineProtocol* engine) {
    // Installing the current engine again must do nothing: removal would delete the very engine
    // about to be stored.
    if (engine != _scriptEngine) {
        removeScriptEngine();
        _scriptEngine = engine;
    }
}

void ScriptEngineManager::removeScriptEngine() {
    delete _scriptEngine;
    _scriptEngine = nullptr;
}

bool ScriptEngineManager::sendActionEvent(void* action, int eventType, void* param) {
    ScriptEngineProtocol* engine = peekScriptEngine();
    if (!engine) {
        return false;
    }
    ActionObjectScriptData data{action, &eventType, param};
    ScriptEvent event{ScriptEventType::ActionEvent, &data};
    return engine->sendEvent(&event) != 0;
}

bool ScriptEngineManager::sendNodeEvent(Node* node, int step) {
    ScriptEngineProtocol* engine = peekScriptEngine();
    if (!engine) {
        return false;
    }
    if (engine->isCalledFromScript()) {
        // The flag holds back one event: once cleared, the next call is sent unless the flag is
        // set again.
        engine->setCalledFromScript(false);
        return false;
    }
    return sendNodeStep(engine, node, step);
}

bool ScriptEngineManager::sendNodeEventExtended(Node* node, int step) {
    ScriptEngineProtocol* engine = peekScriptEngine();
    if (!engine || engine->isCalledFromScript()) {
        return false;
    }
    return sendNodeStep(engine, node, step);
}

bool ScriptEngineManager::sendNodeEventPlain(Node* node, int step) {
    ScriptEngineProtocol* engine = peekScriptEngine();
    if (!engine) {
        return false;
    }
    return sendNodeStep(engine, node, step);
}

} // namespace tessel
