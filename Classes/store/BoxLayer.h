// The treasure-box screen: four box slots (waiting, unlocking one at a time, ready), the box info
// dialog that starts an unlock or opens a box at once for crystals, the time-of-day stamina reward and
// the ten-victories box. States live in the save data; the countdowns are the main menu's. Opening a
// box always shows the box-opening pop-up, which rolls and grants. A modal layer. Main thread only.
#pragma once

#include <array>

#include "2d/Layer.h"

namespace tessel {
class Ref;
class Sprite;
namespace ui {
class Button;
class LoadingBar;
class Text;
} // namespace ui
} // namespace tessel
namespace mosaic {
class Armature;
} // namespace mosaic
class TimeCountDownNode;

class BoxLayer : public tessel::Layer {
public:
    static constexpr const char* kLayout = "lyt/boxlayer.lyt";
    static constexpr const char* kBoxNodeLayout = "lyt/boxnode.lyt";
    static constexpr const char* kInfoLayout = "lyt/boxinfonode.lyt";
    static constexpr const char* kTextEffectFile = "effect/texteffect.ExportJson";
    static constexpr const char* kInfoName = "boxinfo";
    static constexpr const char* kReadyMarkName = "ljdksp";
    static constexpr int kSlotCount = 4;
    static constexpr int kTenWinsState = 4; ///< the index of the ten-victories state among the slot states
    static constexpr int kCooldownSeconds = 43200;

    static BoxLayer* create();
    ~BoxLayer() override;
    bool init() override;

    void showBoxInfo(int slot);
    void onSlotTouched(tessel::Ref* sender, int touchType);
    /// The once-a-second update.
    void updateTimers();
    void refreshSlots();
    void updateStaminaWindow();
    void onStaminaTouched();
    void onTenWinsTouched();
    /// The unit pictures of countdown display 0 (stamina) or 1 (cooldown).
    void setTimeUnits(int display, int hours);

    // For the info dialog's buttons (and tests).
    void startUnlock();
    void openAtOnce();
    void closeInfo();

    tessel::Node* root() const { return _root; }
    tessel::Node* slotNode(int slot) const { return _slotNodes[static_cast<size_t>(slot)]; }
    tessel::Node* infoLayer() const { return _infoLayer; }
    int staminaWindow() const { return _staminaWindow; }

private:
    BoxLayer() = default;
    /// Brings a damaged save in line: one unlocking slot, known box types, levels 0..4, counts >= 0.
    static void repairSave();
    static bool hasClock();
    tessel::Node* makeSlotNode(int slot);
    void removeSlotNode(int slot);
    /// Empties the slot and opens its box in a pop-up, then saves.
    void openSlotBox(int slot);
    int32_t infoPrice() const;
    void refreshInfoCost();

    tessel::Node* _root = nullptr;
    tessel::Node* _panel = nullptr; ///< "Node_3"
    std::array<tessel::Node*, kSlotCount> _slotNodes{};
    std::array<tessel::Vec2, kSlotCount> _slotPositions{};
    TimeCountDownNode* _unlockCountdown = nullptr;
    tessel::ui::Text* _unlockTimeText = nullptr;
    tessel::ui::Text* _unlockCostText = nullptr;
    int _infoSlot = -1;
    tessel::ui::Text* _infoCostText = nullptr;
    tessel::Node* _infoLayer = nullptr;
    tessel::Node* _infoNode = nullptr;
    std::array<int, 2> _unitMode{-1, -1};
    int _staminaWindow = -1;
    mosaic::Armature* _staminaEffect = nullptr;
    mosaic::Armature* _tenWinsEffect = nullptr;
};
