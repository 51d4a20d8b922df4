/*
 * Holds the single ShopHooks, built with empty entries on first use.
 */
#include "shop/ShopHooks.h"

ShopHooks& ShopHooks::get() {
    static ShopHooks s_hooks;
    return s_hooks;
}
