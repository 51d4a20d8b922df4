// The gift packs: a full-screen list of the two weapon gifts, the daily gift and the fifth character.
// A pack that is had once leaves the list after it was bought; the daily gift stays, always last. A tap
// buys at once through an immediate purchase, whose success rebuilds the list. Main thread only.
#pragma once

#include <array>

#include "2d/Layer.h"

namespace tessel {
namespace ui {
class Button;
class ListView;
} // namespace ui
} // namespace tessel

class GiftLayer : public tessel::Layer {
public:
    static constexpr const char* kLayout = "lyt/storelayernew.lyt";
    static constexpr int kPacks = 4;
    static constexpr int kSecondGiftPosition = 32;
    /// The goods of buttons "btn_0" .. "btn_3".
    static constexpr std::array<const char*, kPacks> kGoods = {"item_good_wpgift0", "item_good_wpgift1",
                                                               "item_good_daygift", "item_good_player_4"};

    static GiftLayer* create();
    ~GiftLayer() override;
    bool init() override;

    /// Lists "btn_0", "btn_1", "btn_3" while on offer, then "btn_2".
    void updateList();
    void onGiftClicked(int pack);

    tessel::Node* root() const { return _root; }
    tessel::ui::ListView* list() const { return _list; }
    tessel::ui::Button* packButton(int pack) const;

private:
    GiftLayer() = default;
    static bool isOffered(int pack);

    tessel::Node* _root = nullptr;
    tessel::ui::ListView* _list = nullptr;
    // Retained, so that a button taken out of the list lives until it is listed again.
    std::array<tessel::ui::Button*, kPacks> _buttons{};
};
