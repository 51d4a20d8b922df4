// The one listener a lower floor of the game tells what happened and asks what it may not look up
// itself (the floors above it are out of its reach). The application owns the listener and sets it;
// while none is set, calls go to a stand-in with the listener's own defaults, which answer harmlessly
// and tell the slot, which logs each call that went unheard the first time, so that a test or tool
// building part of the game sees what is missing. Main thread only.
#pragma once

#include <set>
#include <string>

#include "base/Log.h"

template <class Listener> class ListenerSlot {
public:
    /// subsystem starts the log lines.
    explicit ListenerSlot(const char* subsystem) : _subsystem(subsystem) {}
    ListenerSlot(const ListenerSlot&) = delete;
    ListenerSlot& operator=(const ListenerSlot&) = delete;

    /// The listener set, or the stand-in; never null.
    Listener& current() { return _listener ? *_listener : _standIn; }
    /// Sets the listener (not owned; null brings back the stand-in) and returns the one it replaces,
    /// null for the stand-in. The record of calls already logged starts over.
    Listener* set(Listener* listener) {
        Listener* previous = _listener;
        _listener = listener;
        _unheard.clear();
        return previous;
    }
    /// Logs, the first time since the last set, that nothing answered the named call.
    void noteUnheard(const char* call) {
        if (_unheard.insert(call).second) {
            tessel::log("%s: nothing answers '%s'; going on without it", _subsystem, call);
        }
    }

private:
    /// The listener's defaults alone.
    class StandIn final : public Listener {};

    const char* _subsystem;
    StandIn _standIn;
    Listener* _listener = nullptr;
    std::set<std::string> _unheard;
};
