// What the character and weapon pages need of screens built beside them: the purchase dialog on the
// main menu. An empty entry does nothing (logged by the caller). The composition root fills it.
#pragma once

#include <functional>
#include <string>

struct PagesHooks {
    /// Opens the purchase dialog of a goods id on the main menu.
    std::function<void(const std::string& goodsId)> showPurchase;

    static PagesHooks& get();
};
