// The dispatcher walks the scene graph to order node listeners and offers touches per camera, so it
// includes the scene-graph headers: it is one of the composition-root files check-layers lets through.
#include "base/EventDispatcher.h"

#include <algorithm>

#include "2d/Camera.h"
#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventTouch.h"
#include "base/Macros.h"

namespace tessel {

namespace {

// Ids of event kinds without a listener class here; events of those kinds still map to an id.
const EventListener::ListenerID kMouseListenerID = "__ts_mouse";
const EventListener::ListenerID kFocusListenerID = "__ts_focus_event";
const EventListener::ListenerID kControllerListenerID = "__ts_controller";
const EventListener::ListenerID kKeyboardListenerID = "__ts_keyboard";
const EventListener::ListenerID kAccelerationListenerID = "__ts_acceleration";

// Room reserved in each list of a listener vector and in the two deferred lists.
constexpr size_t kListenerListCapacity = 100;
constexpr size_t kDeferredListCapacity = 50;

// Maps an event to the key of its listener vector in _listenerMap. Built-in kinds have a constant
// id, while a custom event uses its own name, so two custom events reach the same listeners
// exactly when their names are equal. The result is a copy and stays valid whatever callbacks do
// to the event.
EventListener::ListenerID getListenerIdForEvent(Event* event) {
    switch (event->getType()) {
    case Event::Type::Keyboard:
        return kKeyboardListenerID;
    case Event::Type::Acceleration:
        return kAccelerationListenerID;
    case Event::Type::Mouse:
        return kMouseListenerID;
    case Event::Type::Focus:
        return kFocusListenerID;
    case Event::Type::GameController:
        return kControllerListenerID;
    case Event::Type::Custom:
        return static_cast<EventCustom*>(event)->getEventName();
    case Event::Type::Touch:
        break;
    }
    // Touches take their own path and never ask for an id.
    return EventListener::ListenerID();
}

// Read just before a call, this makes a listener that an earlier callback removed, paused or
// disabled miss the rest of the same walk. The registered flag matters most: during a dispatch a
// removed listener stays in its list and only loses this flag.
bool isEligible(const EventListener* listener) {
    return listener->isEnabled() && !listener->isPaused() && listener->isRegistered();
}

} // namespace

// --- EventListenerVector ---------------------------------------------------------------------------

size_t EventDispatcher::EventListenerVector::size() const {
    // Counts unregistered listeners too while they wait in a list for updateListeners to erase
    // them. A list that was not created yet counts as 0.
    size_t count = 0;
    if (_sceneGraphListeners) {
        count += _sceneGraphListeners->size();
    }
    if (_fixedListeners) {
        count += _fixedListeners->size();
    }
    return count;
}

bool EventDispatcher::EventListenerVector::empty() const {
    return (_sceneGraphListeners == nullptr || _sceneGraphListeners->empty()) &&
           (_fixedListeners == nullptr || _fixedListeners->empty());
}

// Priority 0 selects the scene-graph list and any other value the fixed list, so the priority must
// be set on the listener before it gets here. The listener is appended and no reference is taken;
// the order is put right later by sortEventListeners.
void EventDispatcher::EventListenerVector::push_back(EventListener* listener) {
    std::unique_ptr<List>& list = listener->getFixedPriority() == 0 ? _sceneGraphListeners : _fixedListeners;
    if (!list) {
        list = std::make_unique<List>();
        list->reserve(kListenerListCapacity);
    }
    list->push_back(listener);
}

// --- Construction ----------------------------------------------------------------------------------

EventDispatcher::EventDispatcher() {
    _toAddedListeners.reserve(kDeferredListCapacity);
    _toRemovedListeners.reserve(kDeferredListCapacity);
    // These survive removeAllEventListeners: the engine's own listeners for the app's life cycle and a
    // renderer rebuild must outlive a director reset.
    _internalCustomListenerIDs.insert("event_come_to_foreground");
    _internalCustomListenerIDs.insert("event_come_to_background");
    _internalCustomListenerIDs.insert("event_renderer_recreated");
}

EventDispatcher::~EventDispatcher() {
    // Empty the internal set first so that every listener is removed and released.
    _internalCustomListenerIDs.clear();
    removeAllEventListeners();
}

// --- Registration ----------------------------------------------------------------------------------

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    TS_ASSERT(listener != nullptr && node != nullptr, "a scene-graph listener needs a listener and a node");
    // Every refusal happens before the listener is changed, so a refused listener keeps its node,
    // priority and registered flag and gains no reference.
    if (listener == nullptr || node == nullptr || !listener->checkAvailable()) {
        return;
    }
    TS_ASSERT(!listener->isRegistered(), "listener '%s' is registered already: register a clone",
              listener->getListenerID().c_str());
    if (listener->isRegistered()) {
        return;
    }
    // The node, the priority and the flag are set before addEventListener because
    // forceAddEventListener reads them to choose the list and to link the node. Priority 0 is what
    // marks the listener as ordered by its node's drawing position.
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->setRegistered(true);
    addEventListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    TS_ASSERT(listener != nullptr, "null listener");
    TS_ASSERT(fixedPriority != 0, "fixed priority 0 is reserved for scene-graph listeners");
    if (listener == nullptr || fixedPriority == 0 || !listener->checkAvailable()) {
        return;
    }
    TS_ASSERT(!listener->isRegistered(), "listener '%s' is registered already: register a clone",
              listener->getListenerID().c_str());
    if (listener->isRegistered()) {
        return;
    }
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    // A fixed listener has no node whose resume could clear the paused flag, so it is cleared
    // here; otherwise isEligible could reject the listener for good.
    listener->setPaused(false);
    addEventListener(listener);
}

EventListenerCustom*
EventDispatcher::addCustomEventListener(const std::string& eventName,
                                        const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    // Priority 1 places the listener after the negative priorities and after the scene-graph
    // listeners. The returned pointer is what a caller passes to removeEventListener later; it is
    // null when no listener could be created.
    if (listener != nullptr) {
        addEventListenerWithFixedPriority(listener, 1);
    }
    return listener;
}

void EventDispatcher::addEventListener(EventListener* listener) {
    // Lists grow only outside a dispatch. A listener added by a callback waits in
    // _toAddedListeners until the outermost dispatch applies it, so it is not offered the event
    // now being delivered.
    if (_inDispatch == 0) {
        forceAddEventListener(listener);
    } else {
        _toAddedListeners.push_back(listener);
    }
    // This is the dispatcher's single reference, taken on both paths. It moves with the listener
    // from the pending list into its vector, so forceAddEventListener must not retain again, and
    // each way of removing a listener must release exactly once.
    listener->retain();
}

// Puts a listener into its vector, creating the vector for the first listener of an id. It runs at
// once outside a dispatch, or from updateListeners for the pending ones, and expects the priority,
// node and reference to be in place already.
void EventDispatcher::forceAddEventListener(EventListener* listener) {
    const EventListener::ListenerID& listenerID = listener->getListenerID();
    auto it = _listenerMap.find(listenerID);
    if (it == _listenerMap.end()) {
        it = _listenerMap.emplace(listenerID, std::make_unique<EventListenerVector>()).first;
    }
    it->second->push_back(listener);

    if (listener->getFixedPriority() == 0) {
        // The listener was appended at the end, which is seldom its place. The flag makes the next
        // dispatch of this id sort the list before walking it, so adding many listeners in a row
        // costs one sort.
        setDirty(listenerID, kDirtySceneGraphPriority);
        Node* node = listener->getAssociatedNode();
        // The link has to exist before the resume below, since resuming finds the listeners
        // through _nodeListenersMap. On a node that is not running, the listener keeps the paused
        // state it came with until the node's listeners are resumed.
        associateNodeAndEventListener(node, listener);
        if (node->isRunning()) {
            resumeEventListenersForTarget(node);
        }
    } else {
        setDirty(listenerID, kDirtyFixedPriority);
    }
}

void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener) {
    // Indexing the map creates an empty pointer for a node seen for the first time, which the test
    // below fills with a list.
    auto& entry = _nodeListenersMap[node];
    if (!entry) {
        entry = std::make_unique<std::vector<EventListener*>>();
    }
    entry->push_back(listener);
}

void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener) {
    auto it = _nodeListenersMap.find(node);
    if (it == _nodeListenersMap.end()) {
        return;
    }
    std::vector<EventListener*>& listeners = *it->second;
    auto found = std::find(listeners.begin(), listeners.end(), listener);
    if (found != listeners.end()) {
        listeners.erase(found);
    }
    // An entry is dropped together with its last listener, so a node found in _nodeListenersMap
    // has at least one. visitTarget and setDirtyForNode rely on this when they test only for the
    // node's presence.
    if (listeners.empty()) {
        _nodeListenersMap.erase(it);
    }
}

EventDispatcher::EventListenerVector*
EventDispatcher::getListeners(const EventListener::ListenerID& listenerID) const {
    auto it = _listenerMap.find(listenerID);
    return it == _listenerMap.end() ? nullptr : it->second.get();
}

// --- Removal ---------------------------------------------------------------------------------------

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener == nullptr) {
        return;
    }

    bool isFound = false;
    // Tries one list and reports through isFound. The listener loses its registered flag and its
    // node at once, even during a dispatch, so no later step of a running walk calls it; only the
    // erase and the dispatcher's release are put off.
    auto removeFrom = [this, listener, &isFound](EventListenerVector::List* listeners) {
        if (listeners == nullptr) {
            return;
        }
        auto it = std::find(listeners->begin(), listeners->end(), listener);
        if (it == listeners->end()) {
            return;
        }
        isFound = true;
        // Held until the end of the call: the erase below may drop the last reference.
        listener->retain();
        listener->setRegistered(false);
        if (listener->getAssociatedNode() != nullptr) {
            dissociateNodeAndEventListener(listener->getAssociatedNode(), listener);
            listener->setAssociatedNode(nullptr);
        }
        // Erasing while a walk is running would shift the entries behind the removed one, and the
        // walk would skip a listener. The listener is therefore queued instead, and only once,
        // however often callbacks remove it.
        if (_inDispatch == 0) {
            listeners->erase(it);
            listener->release();
        } else if (std::find(_toRemovedListeners.begin(), _toRemovedListeners.end(), listener) ==
                   _toRemovedListeners.end()) {
            _toRemovedListeners.push_back(listener);
        }
    };

    // Looks through the vectors of all ids, scene-graph list first, and stops at the first list
    // that holds the listener.
    for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
        EventListenerVector* listeners = it->second.get();
        removeFrom(listeners->getSceneGraphPriorityListeners());
        if (isFound) {
            setDirty(it->first, kDirtySceneGraphPriority);
        } else {
            removeFrom(listeners->getFixedPriorityListeners());
            if (isFound) {
                // The count of negative priorities must be taken again after a removal. With
                // priorities {-2, -1, 3} it is 2; once -1 is gone, an old count of 2 would also
                // cover 3 and run it before the scene-graph listeners. The next sort brings it to
                // 1.
                setDirty(it->first, kDirtyFixedPriority);
            }
        }
        // During a dispatch the touch path holds vectors it has not walked yet, so empty ones are left
        // for the outermost dispatch to tidy.
        if (_inDispatch == 0 && listeners->empty()) {
            // The flags go first because the id used as their key belongs to the map entry erased
            // on the next line.
            _priorityDirtyFlagMap.erase(it->first);
            it = _listenerMap.erase(it);
        } else {
            ++it;
        }
        if (isFound) {
            // Gives back the reference taken inside removeFrom. Outside a dispatch this may
            // destroy the listener, so nothing reads it afterwards.
            listener->release();
            return;
        }
    }

    // Reached when no list holds the listener: it may still be waiting from an add made during
    // this dispatch. It was not yet linked to its node's entry or sorted in, so dropping the
    // pending entry and the reference is enough.
    auto pending = std::find(_toAddedListeners.begin(), _toAddedListeners.end(), listener);
    if (pending != _toAddedListeners.end()) {
        listener->setRegistered(false);
        _toAddedListeners.erase(pending);
        listener->release();
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    // The node's number and its dirty mark are dropped even when it has no listeners, so neither
    // table keeps a pointer to a node that may be about to be destroyed.
    _nodePriorityMap.erase(target);
    _dirtyNodes.erase(target);

    auto it = _nodeListenersMap.find(target);
    if (it != _nodeListenersMap.end()) {
        // A copy: each removal edits the node's entry and drops it with its last listener.
        const std::vector<EventListener*> listeners = *it->second;
        for (EventListener* listener : listeners) {
            removeEventListener(listener);
        }
    }

    // Pending listeners are not in _nodeListenersMap yet, so the loop above cannot see them. Left
    // here, they would be attached to this node when the dispatch ends. Each entry is erased
    // before its release, which may destroy the listener.
    for (auto pending = _toAddedListeners.begin(); pending != _toAddedListeners.end();) {
        EventListener* listener = *pending;
        if (listener->getAssociatedNode() == target) {
            listener->setAssociatedNode(nullptr);
            listener->setRegistered(false);
            pending = _toAddedListeners.erase(pending);
            listener->release();
        } else {
            ++pending;
        }
    }

    if (recursive) {
        for (Node* child : target->getChildren()) {
            removeEventListenersForTarget(child, true);
        }
    }
}

// Removes all listeners of one id. Outside a dispatch the lists are emptied and the vector goes
// too. Inside one, the listeners are only unregistered and unlinked from their nodes, without
// being queued; updateListeners erases them at the end of an outermost dispatch of this id.
void EventDispatcher::removeEventListenersForListenerId(const EventListener::ListenerID& listenerID) {
    auto it = _listenerMap.find(listenerID);
    if (it != _listenerMap.end()) {
        EventListenerVector* listeners = it->second.get();
        auto removeAll = [this](EventListenerVector::List* list) {
            if (list == nullptr) {
                return;
            }
            for (auto entry = list->begin(); entry != list->end();) {
                EventListener* listener = *entry;
                listener->setRegistered(false);
                if (listener->getAssociatedNode() != nullptr) {
                    dissociateNodeAndEventListener(listener->getAssociatedNode(), listener);
                    listener->setAssociatedNode(nullptr);
                }
                if (_inDispatch == 0) {
                    entry = list->erase(entry);
                    listener->release();
                } else {
                    // The entry and its reference stay, because an outer walk may be standing on
                    // this very list. isEligible skips it from now on.
                    ++entry;
                }
            }
        };
        removeAll(listeners->getSceneGraphPriorityListeners());
        removeAll(listeners->getFixedPriorityListeners());
        // With every listener of the id unregistered there is no order left to restore. A later
        // add sets the flags again.
        _priorityDirtyFlagMap.erase(listenerID);
        if (_inDispatch == 0) {
            listeners->clearSceneGraphListeners();
            listeners->clearFixedPriorityListeners();
            _listenerMap.erase(it);
        }
    }

    // Listeners of this id that callbacks added earlier in the same dispatch are dropped as well;
    // otherwise they would appear after the removal, when the pending list is applied.
    for (auto pending = _toAddedListeners.begin(); pending != _toAddedListeners.end();) {
        EventListener* listener = *pending;
        if (listener->getListenerID() == listenerID) {
            listener->setRegistered(false);
            pending = _toAddedListeners.erase(pending);
            listener->release();
        } else {
            ++pending;
        }
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& customEventName) {
    removeEventListenersForListenerId(customEventName);
}

void EventDispatcher::removeAllEventListeners() {
    bool cleanMap = true;
    // The ids are copied before anything is removed. Removing by id erases the map entry, which
    // would break a loop running over the map and would destroy the very key passed as the
    // argument.
    std::vector<EventListener::ListenerID> types;
    types.reserve(_listenerMap.size());
    for (const auto& entry : _listenerMap) {
        if (_internalCustomListenerIDs.count(entry.first) != 0) {
            cleanMap = false;
        } else {
            types.push_back(entry.first);
        }
    }
    for (const auto& type : types) {
        removeEventListenersForListenerId(type);
    }
    // Clearing is allowed only when no internal id was found and no walk is running, since a walk
    // still uses its vector after the last callback returns.
    if (_inDispatch == 0 && cleanMap) {
        _listenerMap.clear();
    }
}

// --- Pausing with nodes ----------------------------------------------------------------------------

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    auto it = _nodeListenersMap.find(target);
    if (it != _nodeListenersMap.end()) {
        for (EventListener* listener : *it->second) {
            listener->setPaused(true);
        }
    }
    // A listener added during this dispatch is known only to the pending list, so it is paused
    // there; without this it would become active after its node was paused.
    for (EventListener* listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == target) {
            listener->setPaused(true);
        }
    }
    if (recursive) {
        for (Node* child : target->getChildren()) {
            pauseEventListenersForTarget(child, true);
        }
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    auto it = _nodeListenersMap.find(target);
    if (it != _nodeListenersMap.end()) {
        for (EventListener* listener : *it->second) {
            listener->setPaused(false);
        }
    }
    for (EventListener* listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == target) {
            listener->setPaused(false);
        }
    }
    // The drawing order may have changed while the node was away, so its whole subtree is marked
    // for sorting, even when only the node's own listeners are resumed.
    setDirtyForNode(target);
    if (recursive) {
        for (Node* child : target->getChildren()) {
            resumeEventListenersForTarget(child, true);
        }
    }
}

// Records the node and all its descendants that have listeners. Nothing is sorted here:
// updateDirtyFlagForSceneGraph turns the nodes into flags on listener ids at the next dispatch, so
// many changes between two events lead to one sort for each id.
void EventDispatcher::setDirtyForNode(Node* node) {
    if (_nodeListenersMap.count(node) != 0) {
        _dirtyNodes.insert(node);
    }
    for (Node* child : node->getChildren()) {
        setDirtyForNode(child);
    }
}

// --- Dispatching -----------------------------------------------------------------------------------

template <class F>
void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners, const F& onEvent) {
    // Marks the vector as walked: a nested dispatch must not re-sort the lists under this walk, and the
    // vector must not be deleted before the walk ends.
    ++listeners->_walkDepth;
    // The walk has three stages: negative fixed priorities, scene-graph listeners, then positive
    // fixed priorities. With fixed priorities {-3, -1, 1, 5} and an index of 2, the calls go to -3
    // and -1, then to the nodes from front to back, then to 1 and 5. The first callback result of
    // true ends all stages.
    EventListenerVector::List* fixed = listeners->getFixedPriorityListeners();
    EventListenerVector::List* sceneGraph = listeners->getSceneGraphPriorityListeners();
    bool stopped = false;
    // Shared by the first and last stage: the last one continues at the entry where the first one
    // ended, so no fixed listener is called twice.
    size_t i = 0;
    if (fixed != nullptr) {
        for (; i < fixed->size() && static_cast<ptrdiff_t>(i) < listeners->getGt0Index(); ++i) {
            EventListener* listener = (*fixed)[i];
            if (isEligible(listener) && onEvent(listener)) {
                stopped = true;
                break;
            }
        }
    }
    if (!stopped && sceneGraph != nullptr) {
        for (size_t j = 0; j < sceneGraph->size(); ++j) {
            EventListener* listener = (*sceneGraph)[j];
            if (isEligible(listener) && onEvent(listener)) {
                stopped = true;
                break;
            }
        }
    }
    if (!stopped && fixed != nullptr) {
        const size_t size = fixed->size();
        for (; i < size; ++i) {
            EventListener* listener = (*fixed)[i];
            if (isEligible(listener) && onEvent(listener)) {
                break;
            }
        }
    }
    // The vector is still used here, after all callbacks. That is why updateListeners keeps an
    // empty vector whose depth is above 0.
    --listeners->_walkDepth;
}

// Same three stages as dispatchEventToListeners, but scene-graph listeners are offered the event
// once for each visible camera that sees their node. It serves touch and mouse events. A listener
// whose node matches two cameras can be called twice, unless a callback returns true before that.
template <class F>
void EventDispatcher::dispatchTouchEventToListeners(EventListenerVector* listeners, const F& onEvent) {
    ++listeners->_walkDepth;
    EventListenerVector::List* fixed = listeners->getFixedPriorityListeners();
    EventListenerVector::List* sceneGraph = listeners->getSceneGraphPriorityListeners();
    bool stopped = false;
    size_t i = 0;
    if (fixed != nullptr) {
        for (; i < fixed->size() && static_cast<ptrdiff_t>(i) < listeners->getGt0Index(); ++i) {
            EventListener* listener = (*fixed)[i];
            if (isEligible(listener) && onEvent(listener)) {
                stopped = true;
                break;
            }
        }
    }

    // Without a running scene there are no cameras to go through, so scene-graph listeners get
    // nothing, while both fixed stages still run.
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!stopped && scene != nullptr && sceneGraph != nullptr) {
        // Eligibility is taken once, before the first camera, so that all cameras work on the same
        // candidates. The pointers stay valid because a listener removed during a dispatch is
        // released only when the changes are applied.
        std::vector<EventListener*> eligible;
        eligible.reserve(sceneGraph->size());
        for (EventListener* listener : *sceneGraph) {
            if (isEligible(listener)) {
                eligible.push_back(listener);
            }
        }
        // A copy: a callback may add or remove cameras.
        const std::vector<Camera*> cameras = scene->getCameras();
        // Cameras are taken from the last in the scene's list to the first, so the last one has
        // the first chance to end the walk.
        for (auto camera = cameras.rbegin(); camera != cameras.rend() && !stopped; ++camera) {
            if (!(*camera)->isVisible()) {
                continue;
            }
            // Callbacks run with this camera as the visiting one, so code that asks for the
            // visiting camera gets the one the event is being offered through. It is set back to
            // null after the loop, also when a callback ended the walk.
            Camera::setVisitingCamera(*camera);
            const auto cameraFlag = static_cast<uint16_t>((*camera)->getCameraFlag());
            for (EventListener* listener : eligible) {
                // Read the node again: an earlier callback may have removed this listener.
                Node* node = listener->getAssociatedNode();
                // The masks must share a bit. A node with mask 1 is skipped for a camera with flag
                // 2, while a node with mask 3 is offered the event by cameras with flags 1 and 2.
                // A null node means the listener was removed during this walk.
                if (node == nullptr || (node->getCameraMask() & cameraFlag) == 0) {
                    continue;
                }
                if (onEvent(listener)) {
                    stopped = true;
                    break;
                }
            }
        }
        Camera::setVisitingCamera(nullptr);
    }

    if (!stopped && fixed != nullptr) {
        const size_t size = fixed->size();
        for (; i < size; ++i) {
            EventListener* listener = (*fixed)[i];
            if (isEligible(listener) && onEvent(listener)) {
                break;
            }
        }
    }
    --listeners->_walkDepth;
}

// Entry point of every dispatch, which is synchronous and may be nested when a callback sends
// another event. The order matters: dirty nodes become flags, the lists of the id are sorted, the
// callbacks run, and then the deferred changes are applied. While the dispatcher is disabled the
// event is dropped.
void EventDispatcher::dispatchEvent(Event* event) {
    if (!_isEnabled) {
        return;
    }
    updateDirtyFlagForSceneGraph();
    // From here until the matching decrement, adding and removing are deferred. The depth is
    // lowered only after updateListeners, which takes a depth above 1 as the sign of a nested
    // dispatch.
    ++_inDispatch;

    if (event->getType() == Event::Type::Touch) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        --_inDispatch;
        return;
    }

    const EventListener::ListenerID listenerID = getListenerIdForEvent(event);
    sortEventListeners(listenerID);
    EventListenerVector* listeners = getListeners(listenerID);
    if (listeners != nullptr) {
        auto onEvent = [event](EventListener* listener) {
            // Set anew for each listener, so a callback sees its own node, or null for a
            // fixed-priority listener.
            event->setCurrentTarget(listener->getAssociatedNode());
            // Touch listeners have no base callback; a custom event named after their id must not call
            // an empty function.
            if (listener->_onEvent) {
                listener->_onEvent(event);
            }
            return event->isStopped();
        };
        // Mouse events need the camera of the node they are offered to, so they take the walk by
        // cameras; the other kinds reaching this point go through the plain walk.
        if (event->getType() == Event::Type::Mouse) {
            dispatchTouchEventToListeners(listeners, onEvent);
        } else {
            dispatchEventToListeners(listeners, onEvent);
        }
    }
    updateListeners(event);
    --_inDispatch;
}

// The event lives on this stack frame and the callbacks have finished when the call returns, so
// the user data only has to stay valid until then.
void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData) {
    EventCustom event(eventName);
    event.setUserData(optionalUserData);
    dispatchEvent(&event);
}

// Offers each touch separately to the one-by-one listeners, then hands the touches nobody
// swallowed to the all-at-once listeners in a single call. dispatchEvent has already raised the
// depth, so changes made by callbacks are deferred throughout.
void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    sortEventListeners(EventListenerTouchOneByOne::kListenerID);
    sortEventListeners(EventListenerTouchAllAtOnce::kListenerID);

    EventListenerVector* oneByOneListeners = getListeners(EventListenerTouchOneByOne::kListenerID);
    EventListenerVector* allAtOnceListeners = getListeners(EventListenerTouchAllAtOnce::kListenerID);
    if (oneByOneListeners == nullptr && allAtOnceListeners == nullptr) {
        return;
    }

    // Swallowed touches need to be taken out of the list only when listeners of both kinds exist.
    // With one-by-one listeners alone, swallowing just ends the walk for that touch.
    const bool isNeedsMutableSet = oneByOneListeners != nullptr && allAtOnceListeners != nullptr;
    const std::vector<Touch*>& originalTouches = event->getTouches();
    std::vector<Touch*> mutableTouches(originalTouches);
    // The sender's list is read by index: a callback may set new touches on the event.
    const std::vector<Touch*> touches(originalTouches);
    // Index in mutableTouches of the touch being offered. With touches A, B and C where B is
    // swallowed, A moves it to 1, B is erased at 1, and C then stands at 1 itself. The all-at-once
    // listeners receive {A, C}.
    size_t position = 0;

    if (oneByOneListeners != nullptr) {
        for (Touch* touch : touches) {
            bool isSwallowed = false;
            auto onTouchEvent = [&](EventListener* l) {
                auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
                // Tested again because the candidates for scene-graph listeners were collected
                // before the first callback, and one of those callbacks may have removed this
                // listener.
                if (!listener->isRegistered()) {
                    return false;
                }
                event->setCurrentTarget(listener->getAssociatedNode());

                bool isClaimed = false;
                const EventTouch::EventCode eventCode = event->getEventCode();
                if (eventCode == EventTouch::EventCode::Began) {
                    if (listener->onTouchBegan) {
                        isClaimed = listener->onTouchBegan(touch, event);
                        // Returning true from the began callback claims the touch, and only
                        // claimed touches bring the listener the later phases. A listener that
                        // removed itself in the callback stores no claim, as it will not see the
                        // end of the touch.
                        if (isClaimed && listener->isRegistered()) {
                            listener->_claimedTouches.push_back(touch);
                        }
                    }
                } else {
                    std::vector<Touch*>& claimed = listener->_claimedTouches;
                    // A listener that did not claim this touch falls through with isClaimed false
                    // and can neither receive nor swallow the later phases. One that did counts as
                    // a claimant in every phase, so it goes on swallowing until the touch ends or
                    // is cancelled.
                    if (std::find(claimed.begin(), claimed.end(), touch) != claimed.end()) {
                        isClaimed = true;
                        const std::function<void(Touch*, Event*)>* callback = nullptr;
                        bool dropsClaim = false;
                        switch (eventCode) {
                        case EventTouch::EventCode::Moved:
                            callback = &listener->onTouchMoved;
                            break;
                        case EventTouch::EventCode::Ended:
                            callback = &listener->onTouchEnded;
                            dropsClaim = true;
                            break;
                        case EventTouch::EventCode::Cancelled:
                            callback = &listener->onTouchCancelled;
                            dropsClaim = true;
                            break;
                        default:
                            break;
                        }
                        if (callback != nullptr && *callback) {
                            (*callback)(touch, event);
                        }
                        // The claim is dropped after the callback, so during it the touch still
                        // counts as claimed.
                        if (dropsClaim && listener->isRegistered()) {
                            // Found again: the callback may have changed the claims.
                            auto entry = std::find(claimed.begin(), claimed.end(), touch);
                            if (entry != claimed.end()) {
                                claimed.erase(entry);
                            }
                        }
                    }
                }

                if (event->isStopped()) {
                    // A stopped event makes dispatchTouchEvent return before its final
                    // updateListeners, so the changes are applied here, from inside the walk. This
                    // may release the listener and drop its list: nothing may use either of them
                    // after this line, and returning true makes the walk leave its loops at once.
                    updateListeners(event);
                    return true;
                }
                // Swallowing ends the walk for this touch, so later listeners are not offered it.
                // A claim without swallowing lets the touch travel on, and several listeners may
                // claim the same one.
                if (isClaimed && listener->isRegistered() && listener->isSwallowTouches()) {
                    if (isNeedsMutableSet && position < mutableTouches.size()) {
                        mutableTouches.erase(mutableTouches.begin() + static_cast<ptrdiff_t>(position));
                        isSwallowed = true;
                    }
                    return true;
                }
                return false;
            };

            dispatchTouchEventToListeners(oneByOneListeners, onTouchEvent);
            if (event->isStopped()) {
                return;
            }
            // After an erase the next touch has already moved into this position, so the index
            // advances only when the touch was left in the list.
            if (!isSwallowed) {
                ++position;
            }
        }
    }

    // When every touch was swallowed, the all-at-once listeners are not called at all, rather than
    // being called with an empty list.
    if (allAtOnceListeners != nullptr && !mutableTouches.empty()) {
        auto onTouchesEvent = [&](EventListener* l) {
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l);
            if (!listener->isRegistered()) {
                return false;
            }
            event->setCurrentTarget(listener->getAssociatedNode());
            const std::function<void(const std::vector<Touch*>&, Event*)>* callback = nullptr;
            switch (event->getEventCode()) {
            case EventTouch::EventCode::Began:
                callback = &listener->onTouchesBegan;
                break;
            case EventTouch::EventCode::Moved:
                callback = &listener->onTouchesMoved;
                break;
            case EventTouch::EventCode::Ended:
                callback = &listener->onTouchesEnded;
                break;
            case EventTouch::EventCode::Cancelled:
                callback = &listener->onTouchesCancelled;
                break;
            default:
                break;
            }
            // Every listener of this kind gets the same vector, with all remaining touches in one
            // call, and none of them can claim or swallow. Only stopping the event keeps it from
            // the listeners that follow.
            if (callback != nullptr && *callback) {
                (*callback)(mutableTouches, event);
            }
            if (event->isStopped()) {
                updateListeners(event);
                return true;
            }
            return false;
        };
        dispatchTouchEventToListeners(allAtOnceListeners, onTouchesEvent);
        if (event->isStopped()) {
            return;
        }
    }

    updateListeners(event);
}

// --- Sorting ---------------------------------------------------------------------------------------

void EventDispatcher::setDirty(const EventListener::ListenerID& listenerID, unsigned flags) {
    // Flags add up until the next sort: an id can be dirty for both lists at once. Indexing
    // creates the entry with no flags when the id is new.
    _priorityDirtyFlagMap[listenerID] |= flags;
}

// Turns the marked nodes into flags on the ids of their listeners. A node whose listeners have all
// gone since it was marked is passed over. This must run before sortEventListeners, which looks
// only at the flags.
void EventDispatcher::updateDirtyFlagForSceneGraph() {
    if (_dirtyNodes.empty()) {
        return;
    }
    for (Node* node : _dirtyNodes) {
        auto it = _nodeListenersMap.find(node);
        if (it != _nodeListenersMap.end()) {
            for (EventListener* listener : *it->second) {
                setDirty(listener->getListenerID(), kDirtySceneGraphPriority);
            }
        }
    }
    _dirtyNodes.clear();
}

void EventDispatcher::sortEventListeners(const EventListener::ListenerID& listenerID) {
    auto flags = _priorityDirtyFlagMap.find(listenerID);
    if (flags == _priorityDirtyFlagMap.end() || flags->second == kDirtyNone) {
        return;
    }
    // Reordering a list that an outer dispatch is walking would skip listeners or call them twice: the
    // sort waits, flags kept, for a dispatch of the id that is not nested in one of its own.
    EventListenerVector* listeners = getListeners(listenerID);
    if (listeners != nullptr && listeners->_walkDepth > 0) {
        return;
    }
    const unsigned dirtyFlag = flags->second;
    // Cleared before sorting, so that the scene-graph branch below can set its flag again when it
    // has to wait.
    flags->second = kDirtyNone;

    if ((dirtyFlag & kDirtyFixedPriority) != 0) {
        sortEventListenersOfFixedPriority(listenerID);
    }
    if ((dirtyFlag & kDirtySceneGraphPriority) != 0) {
        Scene* rootNode = Director::getInstance()->getRunningScene();
        if (rootNode != nullptr) {
            sortEventListenersOfSceneGraphPriority(listenerID, rootNode);
        } else {
            // Without a running scene there is no drawing order to sort by. The flag is put back,
            // and the sort is tried again at each later dispatch of the id until a scene runs.
            _priorityDirtyFlagMap[listenerID] = kDirtySceneGraphPriority;
        }
    }
}

void EventDispatcher::sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID) {
    EventListenerVector* listeners = getListeners(listenerID);
    if (listeners == nullptr) {
        return;
    }
    EventListenerVector::List* fixed = listeners->getFixedPriorityListeners();
    if (fixed == nullptr) {
        return;
    }
    // Stable, so that listeners of equal priority keep their order of registration.
    std::stable_sort(fixed->begin(), fixed->end(), [](const EventListener* a, const EventListener* b) {
        return a->getFixedPriority() < b->getFixedPriority();
    });
    // Counts the negative priorities at the front of the sorted list, which tells the walks where
    // their first stage ends. Priorities {5, -1, 1, -3} sort to {-3, -1, 1, 5} and give 2; without
    // negative ones the result is 0 and every fixed listener comes after the scene graph.
    ptrdiff_t index = 0;
    for (const EventListener* listener : *fixed) {
        if (listener->getFixedPriority() >= 0) {
            break;
        }
        ++index;
    }
    listeners->setGt0Index(index);
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID,
                                                             Node* rootNode) {
    EventListenerVector* listeners = getListeners(listenerID);
    if (listeners == nullptr) {
        return;
    }
    EventListenerVector::List* sceneGraph = listeners->getSceneGraphPriorityListeners();
    if (sceneGraph == nullptr) {
        return;
    }
    // Numbers start again at 1 for each sort, and the old map is cleared so that nodes which left
    // the scene do not keep an outdated number.
    _nodePriorityIndex = 0;
    _nodePriorityMap.clear();
    visitTarget(rootNode, true);

    // Nodes outside the running scene have no number and count as 0: their listeners come last.
    auto priorityOf = [this](const EventListener* listener) {
        auto it = _nodePriorityMap.find(listener->getAssociatedNode());
        return it == _nodePriorityMap.end() ? 0 : it->second;
    };
    std::stable_sort(sceneGraph->begin(), sceneGraph->end(),
                     [&priorityOf](const EventListener* a, const EventListener* b) {
                         // Descending, so the node drawn last, in front of the others, is asked
                         // first. The stable sort keeps listeners on the same node in the order in
                         // which they were added.
                         return priorityOf(a) > priorityOf(b);
                     });
}

// Walks the tree in drawing order and collects the nodes that have listeners by global z; the root
// call then numbers them. With all global z equal, a child at local z -1, the root and a child at
// 1 get the numbers 1, 2 and 3, so the child at 1 hears events first.
void EventDispatcher::visitTarget(Node* node, bool isRootNode) {
    // The children must be sorted first: the loop below stops at the first child that is not
    // negative, and a negative one behind it would be counted as drawn after its parent.
    node->sortAllChildren();
    const RefVector<Node*>& children = node->getChildren();
    const size_t childrenCount = children.size();
    if (childrenCount > 0) {
        size_t i = 0;
        // Children drawn before their parent: negative local z-order.
        for (; i < childrenCount; ++i) {
            Node* child = children.at(i);
            if (child != nullptr && child->getLocalZOrder() < 0) {
                visitTarget(child, false);
            } else {
                break;
            }
        }
        if (_nodeListenersMap.count(node) != 0) {
            _globalZOrderNodeMap[node->getGlobalZOrder()].push_back(node);
        }
        for (; i < childrenCount; ++i) {
            Node* child = children.at(i);
            if (child != nullptr) {
                visitTarget(child, false);
            }
        }
    } else if (_nodeListenersMap.count(node) != 0) {
        _globalZOrderNodeMap[node->getGlobalZOrder()].push_back(node);
    }

    if (isRootNode) {
        // Ascending global z, drawing order within one z: the node drawn last gets the highest number.
        for (const auto& bucket : _globalZOrderNodeMap) {
            for (Node* bucketNode : bucket.second) {
                _nodePriorityMap[bucketNode] = ++_nodePriorityIndex;
            }
        }
        // Emptied for the next sort, which would otherwise number the nodes of this one again.
        _globalZOrderNodeMap.clear();
    }
}

// --- Deferred changes ------------------------------------------------------------------------------

void EventDispatcher::updateListeners(Event* event) {
    // Only the outermost dispatch applies changes.
    if (_inDispatch > 1) {
        return;
    }

    // Erases the listeners of one id that lost their registered flag, whether they were removed
    // singly or by id. The second kind is not in _toRemovedListeners, so this sweep is what gives
    // up the reference on them.
    auto tidy = [this](const EventListener::ListenerID& listenerID) {
        EventListenerVector* listeners = getListeners(listenerID);
        if (listeners == nullptr) {
            return;
        }
        auto eraseUnregistered = [this](EventListenerVector::List* list) {
            if (list == nullptr) {
                return;
            }
            for (auto it = list->begin(); it != list->end();) {
                EventListener* listener = *it;
                if (listener->isRegistered()) {
                    ++it;
                    continue;
                }
                auto queued = std::find(_toRemovedListeners.begin(), _toRemovedListeners.end(), listener);
                if (queued != _toRemovedListeners.end()) {
                    // Taken out of the queue before the release below. cleanToRemovedListeners
                    // would otherwise ask a listener for its id that may already have been
                    // destroyed.
                    _toRemovedListeners.erase(queued);
                }
                it = list->erase(it);
                listener->release();
            }
        };
        eraseUnregistered(listeners->getSceneGraphPriorityListeners());
        eraseUnregistered(listeners->getFixedPriorityListeners());
        if (listeners->getSceneGraphPriorityListeners() != nullptr &&
            listeners->getSceneGraphPriorityListeners()->empty()) {
            listeners->clearSceneGraphListeners();
        }
        if (listeners->getFixedPriorityListeners() != nullptr &&
            listeners->getFixedPriorityListeners()->empty()) {
            listeners->clearFixedPriorityListeners();
        }
    };

    // A touch event may have reached listeners of both touch kinds, so both ids are swept; any
    // other event has a single id.
    if (event->getType() == Event::Type::Touch) {
        tidy(EventListenerTouchOneByOne::kListenerID);
        tidy(EventListenerTouchAllAtOnce::kListenerID);
    } else {
        tidy(getListenerIdForEvent(event));
    }

    // Sweeps the vectors of all ids, because callbacks may also have emptied lists that have
    // nothing to do with this event. It comes before the pending additions, so the dirty flags
    // those set are not erased along with an empty vector.
    for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
        // A vector under a walk stays until the walk has ended (a stopped touch applies the changes from
        // inside its walk).
        if (it->second->empty() && it->second->_walkDepth == 0) {
            _priorityDirtyFlagMap.erase(it->first);
            it = _listenerMap.erase(it);
        } else {
            ++it;
        }
    }

    // The additions come before the queued removals. A listener that was removed singly and added
    // again with the same kind of priority during one dispatch stands in its list twice at this
    // point; the removals then take out one entry and one reference, and the other entry stays.
    if (!_toAddedListeners.empty()) {
        for (size_t i = 0; i < _toAddedListeners.size(); ++i) {
            forceAddEventListener(_toAddedListeners[i]);
        }
        _toAddedListeners.clear();
    }

    if (!_toRemovedListeners.empty()) {
        cleanToRemovedListeners();
    }
}

// Finishes the single removals of ids other than the one just dispatched; those of the dispatched
// id normally left the queue in updateListeners. A vector emptied here stays in the map until the
// next sweep.
void EventDispatcher::cleanToRemovedListeners() {
    for (EventListener* listener : _toRemovedListeners) {
        // The id is read while the listener is still alive: the entry in the list holds a
        // reference that is released only after the erase.
        EventListenerVector* listeners = getListeners(listener->getListenerID());
        if (listeners == nullptr) {
            // Not in any list: the dispatcher holds no reference on it any more.
            continue;
        }
        auto eraseFrom = [listeners, listener](EventListenerVector::List* list, bool isSceneGraph) {
            if (list == nullptr) {
                return false;
            }
            auto it = std::find(list->begin(), list->end(), listener);
            if (it == list->end()) {
                return false;
            }
            list->erase(it);
            if (list->empty()) {
                if (isSceneGraph) {
                    listeners->clearSceneGraphListeners();
                } else {
                    listeners->clearFixedPriorityListeners();
                }
            }
            listener->release();
            return true;
        };
        // Only one list is changed for each queued listener, matching the single reference that
        // was left to release.
        if (!eraseFrom(listeners->getSceneGraphPriorityListeners(), true)) {
            eraseFrom(listeners->getFixedPriorityListeners(), false);
        }
    }
    _toRemovedListeners.clear();
}

} // namespace tessel
