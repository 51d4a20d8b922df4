// What the engine asks of a script engine. None is installed in this game; the hooks test for one.
#pragma once

namespace tessel {

class Ref;

enum class ScriptType { None = 0, Kind1 = 1, Kind2 = 2 };

enum class ScriptEventType {
    NodeEvent = 0,
    MenuClickedEvent = 1,
    ScheduleEvent = 3,
    TouchEvent = 4,
    TouchesEvent = 5,
    KeypadEvent = 6,
    AccelerometerEvent = 7,
    ComponentEvent = 10,
    ActionEvent = 12,
};

/// Node life-cycle steps sent with `ScriptEventType::NodeEvent`.
enum NodeScriptStep {
    kNodeOnEnter = 0,
    kNodeOnExit,
    kNodeOnEnterTransitionDidFinish,
    kNodeOnExitTransitionDidStart,
    kNodeOnCleanup
};

/// The object an event is about and a pointer to its kind-specific value (a step code, a touch, ...).
struct BasicScriptData {
    void* nativeObject;
    void* value;
};

/// The action an event is about, a pointer to its event code and a data pointer.
struct ActionObjectScriptData {
    void* nativeObject;
    int* eventType;
    void* param;
};

struct ScriptEvent {
    ScriptEventType type;
    void* data;
};

class ScriptEngineProtocol {
public:
    virtual ~ScriptEngineProtocol() = default;
    virtual ScriptType getScriptType() { return ScriptType::None; }
    virtual void removeScriptObjectByObject(Ref* object) = 0;
    virtual void removeScriptHandler(int handler) = 0;
    /// Returns whether the engine handled the event.
    virtual int sendEvent(ScriptEvent* event) = 0;
    virtual void setCalledFromScript(bool calledFromScript) = 0;
    virtual bool isCalledFromScript() = 0;
};

} // namespace tessel
