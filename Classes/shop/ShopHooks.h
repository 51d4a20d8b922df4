// What the item shops need of the store that is built beside them: the price check and the purchase
// dialog. The application fills these in; an empty entry makes a purchase end as cancelled (logged).
// Main thread.
#pragma once

#include <functional>
#include <string>

namespace tessel {
class Node;
}
class ItemsShop;

struct ShopHooks {
    /// Whether the player holds the price in that currency (0 gold, 2 crystals); when not, it shows
    /// "no_gold" or "no_caystal" itself.
    std::function<bool(int priceType, int price)> canAfford;
    /// The purchase dialog buying the goods key at once, autoreleased (the shop adds it at z-order 1000),
    /// or null. It answers the shop through ItemsShop::touchBuyCallBack(0, bought).
    std::function<tessel::Node*(const std::string& goodsKey, ItemsShop* opener)> createPurchase;

    static ShopHooks& get();
};
