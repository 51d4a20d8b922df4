// The base of every event: its kind, the stop flag and the node of the listener being called.
#pragma once

#include "base/Ref.h"

namespace tessel {

class Node;

/// An event routed by the EventDispatcher. Events are built on the sender's stack and live only for the
/// synchronous dispatch; listeners must not keep the pointer.
class Event : public Ref {
public:
    /// The kind number; the dispatcher maps it to a listener id.
    enum class Type : int {
        Touch = 0,
        Keyboard = 1,
        Acceleration = 2,
        Mouse = 3,
        Focus = 4,
        GameController = 5,
        Custom = 6,
    };

    explicit Event(Type type);
    ~Event() override;

    /// The kind fixed at construction.
    Type getType() const { return _type; }

    /// Ends the dispatch of this event after the listener now being called.
    void stopPropagation() { _isStopped = true; }
    bool isStopped() const { return _isStopped; }

    /// The node of the listener now being called; null for listeners without a node. Not retained.
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* target) { _currentTarget = target; }

protected:
    Type _type;
    bool _isStopped = false;
    Node* _currentTarget = nullptr;
};

} // namespace tessel
