// The base of every event listener: its callback, id, type and the flags the dispatcher keeps on it.
#pragma once

#include <functional>
#include <string>

#include "base/Ref.h"

namespace tessel {

class Event;
class Node;

/// A reference-counted receiver of events; the EventDispatcher retains it while it is registered.
/// A new listener is unregistered, paused and enabled; the dispatcher unpauses it on registration
/// (fixed priority) or when its node is running (scene-graph priority).
class EventListener : public Ref {
public:
    /// The listener type; only 1, 2, 3, 5 and 8 are constructed.
    enum class Type : int {
        Unknown = 0,
        TouchOneByOne = 1,
        TouchAllAtOnce = 2,
        Keyboard = 3,
        Mouse = 4,
        Acceleration = 5,
        Focus = 6,
        GameController = 7,
        Custom = 8,
    };

    using ListenerID = std::string;

    ~EventListener() override;

    /// Whether the listener has the callbacks its type needs; the dispatcher refuses it otherwise.
    /// The base version (called explicitly) tests that the base callback is set.
    virtual bool checkAvailable() = 0;

    /// A new autoreleased listener of the same class with the same callbacks, unregistered, paused and
    /// enabled, without node or fixed priority; null when creation fails.
    virtual EventListener* clone() = 0;

    /// Owner's switch; a disabled listener is skipped. The dispatcher never changes it.
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

    Type getType() const { return _type; }
    const ListenerID& getListenerID() const { return _listenerID; }
    bool isRegistered() const { return _isRegistered; }
    bool isPaused() const { return _paused; }
    /// 0 for a scene-graph listener; otherwise lower values are called earlier.
    int getFixedPriority() const { return _fixedPriority; }
    /// The node of a scene-graph listener; null otherwise. Not retained.
    Node* getAssociatedNode() const { return _node; }

protected:
    EventListener();

    /// Stores the three and leaves the listener unregistered, paused and enabled; always succeeds.
    bool init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback);

    // Only the dispatcher moves a listener through registration, pausing and node association.
    void setRegistered(bool registered) { _isRegistered = registered; }
    void setPaused(bool paused) { _paused = paused; }
    void setFixedPriority(int priority) { _fixedPriority = priority; }
    void setAssociatedNode(Node* node) { _node = node; }

    std::function<void(Event*)> _onEvent;
    Type _type = Type::Unknown;
    ListenerID _listenerID;
    bool _isRegistered = false;
    int _fixedPriority = 0;
    Node* _node = nullptr;
    bool _paused = true;
    bool _isEnabled = true;

    friend class EventDispatcher;
};

} // namespace tessel
