// A character's weapon page ("lyt/layer_0.lyt"): the character's ten weapons as slots in two rows of
// five, each with its parts bar against the parts the next step needs, its level, a red point once the
// parts suffice and a check mark on the equipped one; the selected weapon's name, description, level,
// rarity and bonus rows; the equip button, and the action button that composes a weapon out of parts or
// opens the upgrade dialog of an owned one. The first character's page also answers the menu tutorial.
// The main menu forwards its touches in the weapon tab.
#pragma once

#include <array>

#include "2d/Layer.h"
#include "data/OwnedListeners.h"
#include "math/Vec2.h"
#include "ui/Widget.h"

namespace tessel {
class EventListenerCustom;
class LayerColor;
class Sprite;
namespace ui {
class LoadingBar;
class Text;
} // namespace ui
} // namespace tessel
class GameButton;
class PlayersLayer;
struct WeaponUpgrade;

class EquipLayer : public tessel::Layer {
public:
    static constexpr int kSlots = 10;
    static constexpr int kPerRow = 5;
    static constexpr float kSlotWidth = 128.0f;
    static constexpr float kSlotHeight = 126.0f;
    /// The success words' thresholds, the highest first; the word is "p_name_<index>".
    static constexpr std::array<float, 7> kChanceSteps = {1.0f, 0.8f, 0.6f, 0.4f, 0.2f, 0.1f, 0.01f};

    static EquipLayer* create(int character);
    bool initWithIdx(int character);
    ~EquipLayer() override;
    void onEnter() override;

    /// The slot under a world point, or -1 (beside, between or beyond the rows; x at 640 or more).
    int hitTestSlot(const tessel::Vec2& world) const;
    /// The answer to a touch at a world location: selects a weapon owned or begun.
    void touchBegan(const tessel::Vec2& location);
    /// Refreshes one slot: parts bar and label, red point, level, icon.
    void updateSlot(int slot);
    /// Refreshes the action button and the compose cost for the selected slot.
    void updateActionButton();
    /// Shows the slot's weapon bonuses in the bonus rows of this character.
    void updateBonusNodes(int slot);
    /// Opens the upgrade dialog of the selected (owned) weapon on the main menu.
    void showUpdataWeapon();
    /// Fills the upgrade dialog from the current data; nothing while it is closed.
    void updateUpgradePanel();

    /// The upgrade step that applies to a weapon number (0..49) at its saved level: its grade's row at
    /// that level, clamped to the last row; null (logged) when the grade has no rows.
    static const WeaponUpgrade* upgradeRowOf(int weaponNumber);
    /// The saved parts of a weapon number, never below 0.
    static int partsOf(int weaponNumber);
    /// The index of the success word of a rate: the first step at or below min(rate, 1); the last
    /// (lowest) word below every step.
    static int chanceWordIndex(float rate);
    /// The parts bar's percentage: full when nothing is needed.
    static float partsPercent(int parts, int need);

    int getCharacter() const { return _character; }
    int getSelectedSlot() const { return _selected; }
    tessel::Node* getRoot() const { return _root; }
    GameButton* getActionButton() const { return _actionButton; }
    tessel::Node* getCostNode() const { return _costNode; }
    tessel::Node* getEquipNode() const { return _equipNode; }
    tessel::Sprite* getCheckMark() const { return _checkMark; }
    tessel::LayerColor* getDialog() const { return _dialog; }
    const tessel::Vec2& getSlotPosition(int slot) const { return _slotPositions[slot]; }
    tessel::Node* getBarNode(int slot) const { return validSlot(slot) ? _barNodes[slot] : nullptr; }
    tessel::ui::LoadingBar* getPartsBar(int slot) const {
        return validSlot(slot) ? _partsBars[slot] : nullptr;
    }
    tessel::ui::Text* getPartsLabel(int slot) const { return validSlot(slot) ? _partsLabels[slot] : nullptr; }
    tessel::Node* getLevelNode(int slot) const { return validSlot(slot) ? _levelNodes[slot] : nullptr; }

protected:
    EquipLayer() = default;

private:
    // The builders of initWithIdx, in the order the parts are drawn.
    void buildMarker();
    /// The equip node hidden with its handler; where it stands (the action button's place).
    tessel::Vec2 buildEquipNode();
    void buildActionButton(const tessel::Vec2& equipAt);
    void buildSlots();
    void buildSlot(int s, const tessel::Vec2& at);
    void buildPartsBar(int s, const tessel::Vec2& at);
    void buildLevel(int s, const tessel::Vec2& at);
    void clearDetails();
    void buildCostNode(const tessel::Vec2& equipAt);

    static bool validSlot(int slot) { return slot >= 0 && slot < kSlots; }
    /// The main menu's character page, or null.
    static PlayersLayer* characterPage();
    int weaponNumber(int slot) const { return _character * kSlots + slot; }
    int weaponId(int slot) const;
    bool onTutorialPage() const;
    void onEquipButton(tessel::Ref* sender, tessel::ui::Widget::TouchEventType type);
    void onActionButton(tessel::Ref* sender, tessel::ui::Widget::TouchEventType type);
    void onWeaponChanged(int character, int weaponId, int change);
    void onGuideEnd();
    void compose();
    void putCheckMark(int slot);
    void playCompose(tessel::Node* parent, const tessel::Vec2& at);
    void onCloseDialog(tessel::Ref* sender, tessel::ui::Widget::TouchEventType type);
    void onUpgrade(tessel::Ref* sender, tessel::ui::Widget::TouchEventType type);
    tessel::Node* dialogRoot() const;

    int _character = 0;
    int _selected = -1;
    tessel::Node* _root = nullptr;
    tessel::Sprite* _marker = nullptr;
    tessel::Node* _equipNode = nullptr;
    GameButton* _actionButton = nullptr;
    tessel::Sprite* _arrow = nullptr;
    tessel::Sprite* _caption = nullptr;
    tessel::Node* _costNode = nullptr;
    std::array<tessel::Node*, 3> _bonusNodes{};
    std::array<tessel::Vec2, kSlots> _slotPositions{};
    std::array<tessel::Sprite*, kSlots> _icons{};
    std::array<tessel::Node*, kSlots> _barNodes{};
    std::array<tessel::ui::LoadingBar*, kSlots> _partsBars{};
    std::array<tessel::ui::Text*, kSlots> _partsLabels{};
    std::array<tessel::Node*, kSlots> _levelNodes{};
    std::array<tessel::Sprite*, kSlots> _partMarkers{};
    tessel::Sprite* _checkMark = nullptr;
    std::array<float, 2> _rowOrigins{};
    tessel::LayerColor* _dialog = nullptr; ///< retained while open
    ListenerHandle _weaponListener;
    tessel::EventListenerCustom* _guideListener = nullptr;
};
