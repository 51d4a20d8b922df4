// The frame a shop place of the world map opens: the screen dims, the shop's menu offers its skills,
// weapons and items pages (each an ItemsShop for this shop) and a close button.
#pragma once

#include "2d/Layer.h"

class ShopLayer : public tessel::LayerColor {
public:
    static constexpr float kFadeSeconds = 0.5f;

    /// The frame of shop `shopIndex` (an index of ParamMgr::shopAttrs); the caller adds it.
    static ShopLayer* create(int shopIndex);
    bool initLayer(int shopIndex);

protected:
    ShopLayer() = default;
};
