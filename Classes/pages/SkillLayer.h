// A character's skill page ("lyt/layer_1.lyt"): twelve skill slots in two rows of six, each showing the
// best skill the character owns for it with a check mark when equipped, and the selected skill's name,
// description and equip button. The main menu forwards its touches in the skill tab.
#pragma once

#include <array>
#include <functional>

#include "2d/Layer.h"
#include "data/OwnedListeners.h"
#include "math/Vec2.h"

namespace tessel {
class Sprite;
}

class SkillLayer : public tessel::Layer {
public:
    static constexpr int kSlots = 12;
    static constexpr float kSlotSize = 103.0f;

    /// How the pages load an equipped skill's effect and release it once it is taken off (tests record
    /// the calls); by default the fight's skill resource loader.
    struct EffectLoader {
        std::function<void(int skillId)> preload;
        std::function<void(int skillId)> release;
    };
    static EffectLoader& effectLoader();
    /// The loader's defaults again.
    static void resetEffectLoader();

    static SkillLayer* create(int character);
    bool initWithIdx(int character);
    void onEnter() override;

    /// The slot under a world point, or -1.
    int hitTestSlot(const tessel::Vec2& world) const;
    /// The answer to a touch at a world location: selects a slot that holds a skill.
    void touchBegan(const tessel::Vec2& location);

    int getSelectedSlot() const { return _selected; }
    tessel::Node* getRoot() const { return _root; }
    tessel::Sprite* getIcon(int slot) const { return slot >= 0 && slot < kSlots ? _icons[slot] : nullptr; }
    const tessel::Vec2& getSlotPosition(int slot) const { return _slotPositions[slot]; }

protected:
    SkillLayer() = default;

private:
    void setIcon(int slot, int skillId);
    void onSkillChanged(int skillId, int change);
    void markEquipped(int slot, bool equipped);

    int _character = 0;
    int _selected = -1;
    tessel::Node* _root = nullptr;
    tessel::Node* _equipNode = nullptr;
    tessel::Sprite* _marker = nullptr;
    std::array<tessel::Vec2, kSlots> _slotPositions{};
    std::array<tessel::Sprite*, kSlots> _icons{};
    std::array<float, 2> _rowOrigins{};
    ListenerHandle _listener;
};
