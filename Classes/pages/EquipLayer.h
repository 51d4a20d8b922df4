// A character's weapon page ("lyt/layer_0.lyt"): ten weapon slots in two rows of five (128 x 126 points
// each; the lower row slots 0..4, the upper 5..9) and the selected weapon's name, description, level,
// slot text, equip button and attribute rows. The main menu forwards its touches in the weapon tab.
#pragma once

#include <array>

#include "2d/Layer.h"
#include "math/Vec2.h"

namespace tessel {
class Sprite;
}

class EquipLayer : public tessel::Layer {
public:
    static constexpr int kSlots = 10;
    static constexpr float kSlotWidth = 128.0f;
    static constexpr float kSlotHeight = 126.0f;

    static EquipLayer* create(int character);
    bool initWithCharacter(int character);

    /// The slot under a point of the page's own space, or -1 (beside or between the rows).
    int slotAt(const tessel::Vec2& local) const;
    /// The answer to a touch at a world location.
    void touchBegan(const tessel::Vec2& location);
    /// Refreshes the slot's picture state and the equip button (after parts or an upgrade).
    void updateSlot(int slot);
    void updateActionButton();

    int getCharacter() const { return _character; }
    int getSelectedSlot() const { return _selected; }
    tessel::Sprite* getSlotPicture(int slot) const {
        return slot >= 0 && slot < kSlots ? _slotPictures[slot] : nullptr;
    }
    tessel::Node* getLayout() const { return _layout; }
    tessel::Sprite* getMarker() const { return _marker; }

protected:
    EquipLayer() = default;

private:
    tessel::Vec2 slotCentre(int slot) const;
    void showWeapon(int slot);

    int _character = 0;
    int _selected = -1;
    tessel::Node* _layout = nullptr;
    tessel::Vec2 _lowerRow, _upperRow;
    tessel::Sprite* _marker = nullptr;
    std::array<tessel::Sprite*, kSlots> _slotPictures{};
};
