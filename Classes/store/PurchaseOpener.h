// What a screen that opens a purchase from outside the store's folder hears of its end (the item shop):
// bought or not. The purchase dialog tells it through this interface, so that it never reaches up.
#pragma once

class PurchaseOpener {
public:
    virtual ~PurchaseOpener() = default;
    /// The purchase ended: `bought` true after the payment went through, false when it did not.
    virtual void touchBuyCallBack(int reserved, bool bought) = 0;
};
