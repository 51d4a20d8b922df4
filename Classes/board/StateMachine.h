// The board's turn as a machine of stateless singleton states: the owner hands itself to every call.
#pragma once

namespace tessel {
class EventCustom;
}

template <class Owner> class State {
public:
    virtual ~State() = default;
    virtual void enter(Owner* owner) = 0;
    /// Called once per frame while the state is current.
    virtual void execute(Owner*) {}
    virtual void exit(Owner*) {}
    /// One of the owner's custom events; states ignore names they do not handle.
    virtual void onMessage(Owner*, tessel::EventCustom*) {}
};

/// A plain class (not reference counted), owned by the board and deleted with it.
template <class Owner> class StateMachine {
public:
    explicit StateMachine(Owner* owner) : _owner(owner) {}
    virtual ~StateMachine() = default;

    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    virtual State<Owner>* getCurrentState() const { return _current; }
    /// Stores the state only: no exit, no enter.
    virtual void setCurrentState(State<Owner>* state) { _current = state; }
    virtual State<Owner>* getPreviousState() const { return _previous; }
    virtual void setPreviousState(State<Owner>* state) { _previous = state; }
    virtual State<Owner>* getGlobalState() const { return _global; }
    virtual void setGlobalState(State<Owner>* state) { _global = state; }

    /// Exits the current state and enters the new one. A change made inside `enter` nests: the outer
    /// `enter` resumes after it, no longer current.
    void changeState(State<Owner>* state) {
        _previous = _current;
        if (_current) {
            _current->exit(_owner);
        }
        _current = state;
        if (_current) {
            _current->enter(_owner);
        }
    }

    /// Whether the current state is exactly this one.
    bool isInState(const State<Owner>* state) const { return _current == state; }

    Owner* getOwner() const { return _owner; }

private:
    Owner* _owner;
    State<Owner>* _current = nullptr;
    State<Owner>* _previous = nullptr;
    State<Owner>* _global = nullptr;
};
