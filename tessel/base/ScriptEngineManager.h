#pragma once

#include "base/ScriptEngineProtocol.h"

namespace tessel {

class Node;

/// Holds the optional script engine; every hook does nothing and answers false when none is installed.
class ScriptEngineManager {
public:
    /// Made on first use, with no engine.
    static ScriptEngineManager* getInstance();
    /// Destroys the installed engine, if any, then the holder.
    static void destroyInstance();
    /// The installed engine without creating the holder; null when there is none.
    static ScriptEngineProtocol* peekScriptEngine();

    ScriptEngineProtocol* getScriptEngine() const { return _scriptEngine; }
    /// Installs an engine (taking ownership), destroying the previous one.
    void setScriptEngine(ScriptEngineProtocol* engine);
    void removeScriptEngine();

    /// Action event (kind 12); returns whether the engine handled it.
    static bool sendActionEvent(void* action, int eventType, void* param);
    /// Node step for script type 2: a call that came from script clears that flag and sends nothing.
    static bool sendNodeEvent(Node* node, int step);
    /// As `sendNodeEvent`, but a call that came from script leaves the flag set.
    static bool sendNodeEventExtended(Node* node, int step);
    /// Node step for script type 1: always sent.
    static bool sendNodeEventPlain(Node* node, int step);

private:
    ScriptEngineManager() = default;
    ~ScriptEngineManager();

    ScriptEngineProtocol* _scriptEngine = nullptr;
};

} // namespace tessel
