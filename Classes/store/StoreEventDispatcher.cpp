#include "store/StoreEventDispatcher.h"

#include <vector>

#include "store/StoreEventHandler.h"

StoreEventDispatcher* StoreEventDispatcher::getInstance() {
    StoreEventDispatcher* dispatcher = GameSingleton<StoreEventDispatcher>::getInstance();
    if (dispatcher && !dispatcher->_storeHandler) {
        dispatcher->_storeHandler = new StoreEventHandler();
        dispatcher->addHandler(dispatcher->_storeHandler);
    }
    return dispatcher;
}

StoreEventDispatcher::~StoreEventDispatcher() {
    delete _storeHandler;
}

void StoreEventDispatcher::addHandler(IEventHandler* handler) {
    if (handler) {
        _handlers.insert(handler);
    }
}

void StoreEventDispatcher::removeHandler(IEventHandler* handler) {
    _handlers.erase(handler);
}

void StoreEventDispatcher::broadcastSuccess(const std::string& itemid) {
    // A copy: a handler may add or remove handlers while it runs.
    const std::vector<IEventHandler*> handlers(_handlers.begin(), _handlers.end());
    for (IEventHandler* handler : handlers) {
        handler->onGoldPurchaseDone(itemid);
    }
}

void StoreEventDispatcher::broadcastFailure(const std::string& itemid) {
    const std::vector<IEventHandler*> handlers(_handlers.begin(), _handlers.end());
    for (IEventHandler* handler : handlers) {
        handler->onPurchaseFailed(itemid);
    }
}
