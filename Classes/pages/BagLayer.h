// The bag tab of the main menu ("lyt/layer_3.lyt"): five clipped pages of fourteen slots and the four
// quick-use slots, with dragging between them, sorting and deleting. The items live in BagMgr; this page
// draws them, turns touches into BagMgr calls and follows the manager's two listeners.
#pragma once

#include <array>

#include "2d/Layer.h"
#include "data/OwnedListeners.h"
#include "math/Rect.h"
#include "math/Vec2.h"

namespace tessel {
class EventListenerTouchOneByOne;
class LayerColor;
class Sprite;
namespace ui {
class Button;
class Text;
} // namespace ui
} // namespace tessel
namespace mosaic::timeline {
class ActionTimeline;
}
class PageSelecter;

class BagLayer : public tessel::Layer {
public:
    static constexpr int kPages = 5;
    static constexpr int kSlots = 14;
    static constexpr int kEquipSlots = 4;
    static constexpr int kFirstEquip = kSlots;
    static constexpr float kPageWidth = 640.0f;
    static constexpr float kCell = 90.0f;
    static constexpr float kGlidePointsPerSecond = 800.0f;
    static constexpr float kPageSlideSeconds = 0.5f;

    struct BagCell {
        int itemId = -1;
        int order = 0;
        tessel::Sprite* sprite = nullptr;
        int slot = -1;
    };

    static BagLayer* create();
    ~BagLayer() override;
    bool init() override;
    void onEnter() override;

    /// Registers the swallowing touch listener (on) or drops it (off).
    void enableTouches(bool on);
    bool isListening() const { return _touchListener != nullptr; }

    bool onTouchBegan(tessel::Touch* touch, tessel::Event* event) override;
    void onTouchMoved(tessel::Touch* touch, tessel::Event* event) override;
    void onTouchEnded(tessel::Touch* touch, tessel::Event* event) override;
    void onTouchCancelled(tessel::Touch* touch, tessel::Event* event) override;

    /// BagMgr's item listener: +1 an item was put into a bag slot, -1 a slot was emptied.
    void onItemChanged(int itemId, int delta, int slot, int page);
    /// BagMgr's move listener, after the model swapped (kind: BagMgr::MoveKind).
    void PosChanges(int from, int to, int page, int kind);

    /// The slot under a screen point: 0..13 a bag slot of the current page, 14..17 an equipped slot,
    /// -1 none. The grid's upper and right edges belong to no slot.
    int slotAt(const tessel::Vec2& screen) const;
    /// Packs the bag from page 0 slot 0 by (item id, slot, order) and saves; the equipped slots stay.
    void sortItems();
    /// The confirmation to delete the item of the slot (nothing while busy or for an empty slot).
    void showDelDialog(int slot);

    // What tests look at.
    const BagCell& cell(int page, int slot) const;
    const BagCell& equippedCell(int k) const { return _equipped[static_cast<size_t>(k)]; }
    const tessel::Vec2& slotPosition(int slot) const { return _slotPositions[static_cast<size_t>(slot)]; }
    tessel::Node* pageNode(int page) const { return _pages[static_cast<size_t>(page)]; }
    tessel::Node* getRoot() const { return _root; }
    PageSelecter* getSelector() const { return _selector; }
    mosaic::timeline::ActionTimeline* getTimeline() const { return _timeline; }
    int getSelectedSlot() const { return _selected; }
    bool isBusy() const { return _busy; }
    tessel::LayerColor* getDeleteDialog() const { return _deleteDialog; }

protected:
    BagLayer() = default;

private:
    // The builders of init, in the order the parts are drawn.
    void findLabels();
    void buildPages();
    void buildSelection();
    void placeItems();
    void attachButtons();
    void buildSelector();
    void findArrows();
    void startTimeline();
    void listenToBag();

    BagCell& cellOf(int slot);
    tessel::Sprite* makeIcon(int itemId);
    void place(tessel::Sprite* sprite, int slot);
    void showSelection(int slot);
    void setLabels(int itemId);
    void setArrowsVisible(bool visible);
    void pauseTimeline();
    void returnHome(int slot);
    void glide(tessel::Sprite* sprite, int fromSlot, int toSlot);
    void rebuildQuickUse();
    void onPageChanged(int oldPage, int newPage);

    tessel::EventListenerTouchOneByOne* _touchListener = nullptr;
    tessel::Node* _root = nullptr;
    mosaic::timeline::ActionTimeline* _timeline = nullptr;
    tessel::ui::Text* _title = nullptr;
    tessel::ui::Text* _description = nullptr;
    std::array<tessel::Node*, kPages> _pages{};
    std::array<tessel::Vec2, kSlots + kEquipSlots> _slotPositions{};
    std::array<tessel::Rect, kEquipSlots> _equipRects{};
    float _gridBottom = 0.0f;
    std::array<std::array<BagCell, kSlots>, kPages> _cells{};
    std::array<BagCell, kEquipSlots> _equipped{};
    int _selected = -1;
    bool _busy = false;
    bool _dragging = false;
    tessel::Sprite* _selection = nullptr;
    std::array<tessel::Node*, kEquipSlots> _arrows{};
    tessel::ui::Button* _deleteButton = nullptr;
    tessel::LayerColor* _deleteDialog = nullptr;
    PageSelecter* _selector = nullptr;
    int _currentPage = 0;
    int _creationCounter = 0;
    ListenerHandle _itemListener;
    ListenerHandle _moveListener;
};
