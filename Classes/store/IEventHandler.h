// The store events a purchase raises, each with the goods id. Of the nineteen slots only the ninth
// (paid in game currency) and the last (the player lacks the currency) are raised; the others are kept
// so that the table of operations keeps its order, and do nothing unless a handler gives them a body.
#pragma once

#include <string>

class IEventHandler {
public:
    virtual ~IEventHandler() = default;

    virtual void onReservedEvent0(const std::string&) {}
    virtual void onReservedEvent1(const std::string&) {}
    virtual void onReservedEvent2(const std::string&) {}
    virtual void onReservedEvent3(const std::string&) {}
    virtual void onReservedEvent4(const std::string&) {}
    virtual void onReservedEvent5(const std::string&) {}
    virtual void onReservedEvent6(const std::string&) {}
    virtual void onReservedEvent7(const std::string&) {}
    /// The payment in gold or crystals (or a free entry) went through.
    virtual void onGoldPurchaseDone(const std::string& itemid) = 0;
    virtual void onReservedEvent9(const std::string&) {}
    virtual void onReservedEvent10(const std::string&) {}
    virtual void onReservedEvent11(const std::string&) {}
    virtual void onReservedEvent12(const std::string&) {}
    virtual void onReservedEvent13(const std::string&) {}
    virtual void onReservedEvent14(const std::string&) {}
    virtual void onReservedEvent15(const std::string&) {}
    virtual void onReservedEvent16(const std::string&) {}
    virtual void onReservedEvent17(const std::string&) {}
    /// The purchase did not go through: too little currency, or an offer this build does not sell.
    virtual void onPurchaseFailed(const std::string& itemid) = 0;
};
