// Routes events to listeners: fixed-priority and scene-graph lists per listener id, sorted lazily, with
// changes made during a dispatch deferred until the outermost dispatch ends. Touches take a camera-aware
// path: one-by-one listeners claim and swallow, all-at-once listeners get what is left.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/EventListener.h"
#include "base/Ref.h"

namespace tessel {

class Event;
class EventCustom;
class EventListenerCustom;
class EventTouch;
class Node;

/// The one router between event senders and listeners. Main thread only; callbacks may register and
/// remove listeners and dispatch further events, and such changes take effect when the outermost
/// dispatch ends. Created disabled: nothing is dispatched until setEnabled(true).
class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    /// Registers a listener ordered by its node's place in the running scene (the node drawn last is
    /// called first). The listener stays paused until the node is running. A listener whose
    /// checkAvailable() fails is ignored; a listener must not be registered twice (register a clone).
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);

    /// Registers a listener with a fixed priority, never 0: negative ones are called before the
    /// scene-graph listeners, positive ones after, lower first.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);

    /// Creates a custom listener for the event name and registers it with fixed priority 1. Returns it
    /// (autoreleased; the dispatcher's reference keeps it alive) even when it was refused.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    /// Unregisters one listener; null or an unknown listener is ignored. During a dispatch the listener
    /// is skipped at once and released when the outermost dispatch ends.
    void removeEventListener(EventListener* listener);

    /// Unregisters every listener attached to the node (and to its subtree when recursive). Nodes call
    /// it from their destructor so that no listener keeps a pointer to a destroyed node.
    void removeEventListenersForTarget(Node* target, bool recursive = false);

    /// Unregisters every listener under the listener id.
    void removeEventListenersForListenerId(const EventListener::ListenerID& listenerID);

    /// Unregisters every custom listener of the event name.
    void removeCustomEventListeners(const std::string& customEventName);

    /// Unregisters every listener except those of "event_come_to_foreground", "event_come_to_background"
    /// and "event_renderer_recreated".
    void removeAllEventListeners();

    /// Pauses the node's listeners (and its subtree's when recursive); paused listeners are skipped.
    void pauseEventListenersForTarget(Node* target, bool recursive = false);

    /// Resumes the node's listeners (and its subtree's when recursive) and marks their order dirty.
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    /// Marks the listeners of the node and of its whole subtree for re-sorting; nodes call it when their
    /// local or global z-order changes.
    void setDirtyForNode(Node* node);

    /// Dispatches the event synchronously to the listeners of its id; does nothing while disabled.
    void dispatchEvent(Event* event);

    /// Builds a custom event on the stack with the name and user data (not owned) and dispatches it.
    void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

private:
    // The listeners of one id: fixed-priority ones (sorted ascending, negatives before the split index)
    // and scene-graph ones (sorted by node number, highest first).
    class EventListenerVector {
    public:
        using List = std::vector<EventListener*>;

        EventListenerVector() = default;

        size_t size() const;
        bool empty() const;
        void push_back(EventListener* listener);
        void clearSceneGraphListeners() { _sceneGraphListeners.reset(); }
        void clearFixedPriorityListeners() { _fixedListeners.reset(); }

        List* getFixedPriorityListeners() const { return _fixedListeners.get(); }
        List* getSceneGraphPriorityListeners() const { return _sceneGraphListeners.get(); }
        ptrdiff_t getGt0Index() const { return _gt0Index; }
        void setGt0Index(ptrdiff_t index) { _gt0Index = index; }

        // Walks in progress over this vector; its lists are not re-sorted while one runs.
        int _walkDepth = 0;

    private:
        std::unique_ptr<List> _fixedListeners;
        std::unique_ptr<List> _sceneGraphListeners;
        ptrdiff_t _gt0Index = 0;
    };

    enum DirtyFlag : unsigned { kDirtyNone = 0, kDirtyFixedPriority = 1, kDirtySceneGraphPriority = 2 };

    void addEventListener(EventListener* listener);
    void forceAddEventListener(EventListener* listener);
    void associateNodeAndEventListener(Node* node, EventListener* listener);
    void dissociateNodeAndEventListener(Node* node, EventListener* listener);
    EventListenerVector* getListeners(const EventListener::ListenerID& listenerID) const;

    void updateDirtyFlagForSceneGraph();
    void setDirty(const EventListener::ListenerID& listenerID, unsigned flags);
    void sortEventListeners(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID, Node* rootNode);
    void visitTarget(Node* node, bool isRootNode);

    // The walks take the per-listener action by template: it returns true to stop the walk.
    template <class F> void dispatchEventToListeners(EventListenerVector* listeners, const F& onEvent);
    template <class F> void dispatchTouchEventToListeners(EventListenerVector* listeners, const F& onEvent);
    void dispatchTouchEvent(EventTouch* event);

    void updateListeners(Event* event);
    void cleanToRemovedListeners();

    std::unordered_map<EventListener::ListenerID, std::unique_ptr<EventListenerVector>> _listenerMap;
    std::unordered_map<EventListener::ListenerID, unsigned> _priorityDirtyFlagMap;
    std::unordered_map<Node*, std::unique_ptr<std::vector<EventListener*>>> _nodeListenersMap;
    std::unordered_map<Node*, int> _nodePriorityMap;
    std::map<float, std::vector<Node*>> _globalZOrderNodeMap;
    std::vector<EventListener*> _toAddedListeners;
    std::vector<EventListener*> _toRemovedListeners;
    std::set<Node*> _dirtyNodes;
    int _inDispatch = 0;
    bool _isEnabled = false;
    int _nodePriorityIndex = 0;
    std::set<std::string> _internalCustomListenerIDs;
};

} // namespace tessel
