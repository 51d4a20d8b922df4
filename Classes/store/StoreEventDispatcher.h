// Holds the store event handlers and raises an event on each; the first use also makes and registers
// the game's one handler (StoreEventHandler). Handlers are not owned. Main thread only.
#pragma once

#include <set>
#include <string>

#include "ground/GameSingleton.h"

class IEventHandler;
class StoreEventHandler;

class StoreEventDispatcher : public GameSingleton<StoreEventDispatcher> {
public:
    static StoreEventDispatcher* getInstance();
    ~StoreEventDispatcher();

    /// Adds a handler; one already held is not added twice.
    void addHandler(IEventHandler* handler);
    void removeHandler(IEventHandler* handler);
    void broadcastSuccess(const std::string& itemid);
    void broadcastFailure(const std::string& itemid);
    /// The handler made with the dispatcher.
    StoreEventHandler* storeHandler() const { return _storeHandler; }

private:
    friend class GameSingleton<StoreEventDispatcher>;
    StoreEventDispatcher() = default;
    std::set<IEventHandler*> _handlers;
    StoreEventHandler* _storeHandler = nullptr;
};
