// The game's store event handler: starts every purchase (buy), grants what a successful payment bought
// and lets the open purchase dialog finish, and dismisses the dialog when the payment failed.
#pragma once

#include <string>

#include "store/IEventHandler.h"

class StoreEventHandler : public IEventHandler {
public:
    static constexpr int kCrystalPurchaseTask = 9;

    /// The handler registered with the dispatcher (made with it on first use).
    static StoreEventHandler* getInstance();
    /// Posts "buy_good" with the id, then buyGood.
    static void buy(const std::string& itemid);

    void onGoldPurchaseDone(const std::string& itemid) override;
    void onPurchaseFailed(const std::string& itemid) override;
};
