// One page of a shop (items, skills or weapons): the goods in a row above, the shopkeeper, the panel of
// the selected thing with its buy or sell button, and below the player's bag (five pages of fourteen
// slots), gold, crystals and the four team characters. Buying and selling go by dragging or by the
// button, each through a confirmation dialog; a purchase itself goes through the store's purchase dialog,
// which answers through touchBuyCallBack.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "math/Rect.h"
#include "math/Vec2.h"
#include "store/PurchaseOpener.h"

namespace tessel {
class Sprite;
class LayerColor;
namespace ui {
class Button;
class Text;
} // namespace ui
} // namespace tessel
class GameArmtr;
class PageSelecter;

class ItemsShop : public tessel::LayerColor, public PurchaseOpener {
public:
    static constexpr int kBagPages = 5;
    static constexpr int kBagSlots = 14;
    static constexpr int kFirstGood = kBagSlots;
    static constexpr int kShownGoods = 4;
    static constexpr float kCell = 90.0f;
    static constexpr float kFlySeconds = 0.3f;
    static constexpr float kPageSlideSeconds = 0.5f;
    static constexpr float kShopkeeperSeconds = 3.0f;

    /// The page of type 0 (items), 1 (skills) or 2 (weapons) of shop `shopIndex`; null (logged) for an
    /// unknown type or shop.
    static ItemsShop* create(int pageType, int shopIndex);
    ~ItemsShop() override;
    bool initShop(int pageType, int shopIndex);
    void onEnter() override;

    bool onTouchBegan(tessel::Touch* touch, tessel::Event* event) override;
    void onTouchMoved(tessel::Touch* touch, tessel::Event* event) override;
    void onTouchEnded(tessel::Touch* touch, tessel::Event* event) override;
    void onTouchCancelled(tessel::Touch* touch, tessel::Event* event) override;

    /// The display index under a world point: 0..13 a bag slot of the page on show, 14 + k good k, -1
    /// nothing. The bag area's upper and right edges belong to no slot.
    int slotAtPoint(const tessel::Vec2& world) const;
    /// Drops the sprites of bag slots that the bag emptied meanwhile (the new-item pop-up took a bought
    /// skill or weapon out of it).
    void refreshBagSprites();
    /// On the skills page with five candidates or more: replaces shown skills that are owned or in the bag
    /// by the first candidate that is neither, and redraws the four cells.
    void refreshSkillGoods();
    void showWeaponInfo(int weaponId);
    void hideWeaponInfo();
    void showShopkeeperLine(int index);
    void showBuyDialog(bool unused);
    void showDelDialog(bool unused);
    /// The end of a purchase (kind 0) or a sale (kind 1), confirmed or not.
    void touchBuyCallBack(int kind, bool confirmed) override;
    /// Whether good k may be bought now.
    bool isBuyable(int goodIndex) const;

    /// The purchase key of an item: "itemid_good_item_%d", "itemid_good_weapon_%d" or "itemid_good_skill_%d".
    static std::string goodsKey(int itemId);

    // What tests look at.
    int getPageType() const { return _pageType; }
    const std::vector<int>& getGoodsIds() const { return _goodsIds; }
    const std::vector<int>& getCandidateIds() const { return _candidateIds; }
    const std::vector<tessel::Vec2>& getSlotPositions() const { return _slotPositions; }
    tessel::Sprite* itemSprite(int page, int slot) const;
    tessel::Sprite* getDragSprite() const { return _dragSprite; }
    tessel::Node* getGoodsRow() const { return _goodsRow; }
    tessel::Node* goodsCell(int k) const;
    tessel::Node* getRoot() const { return _root; }
    tessel::ui::Button* getOkButton() const { return _okButton; }
    tessel::ui::Text* getPriceText() const { return _priceText; }
    tessel::LayerColor* getDialog() const { return _dialogMask; }
    PageSelecter* getSelector() const { return _selector; }
    GameArmtr* character(int i) const { return _characters[static_cast<size_t>(i)]; }
    int getSelectedIndex() const { return _selectedIndex; }
    int getCurrentPage() const { return _currentPage; }
    bool isBusy() const { return _busy; }
    float bagBaseY() const { return _bagBase.y; }

protected:
    ItemsShop() = default;

private:
    // The parts of the screen initShop builds, in the order it builds them.
    void buildBackdrop(float top);
    void buildInfoPanel();
    void buildGoodsRow();
    void buildBagSlots();
    void listenToTouches();
    void buildDragMarks();
    void buildBackButton();
    void buildCharacters();
    void buildPageSelector();
    void startShopkeeper();
    void chooseGoods();
    tessel::Sprite* createGoodsCell(int itemId, const tessel::Vec2& position);
    void fillGoodsCell(tessel::Node* cell, int itemId);
    void onPageChanged(int oldPage, int newPage);
    void selectBagSlot();
    void selectGood();
    void playOwners(int roleId);
    void flyBackAndVanish();
    void flyHome();
    void openDialogMask(const std::string& layout, tessel::Node** outDialog);
    void closeDialogMask();
    /// Where a bought item goes: the slot asked for when still free, else the first free slot of the
    /// page on show, else the bag's first free slot. False (logged) when the bag is full.
    bool storeBoughtItem(int itemId, int wantedSlot, int* outSlot, int* outPage);
    void refreshCurrencies();
    int roleOfPosition(int i) const;
    int itemAt(int slot) const;

    int _pageType = 0;
    int _shopIndex = 0;
    std::vector<int> _goodsIds;
    std::vector<int> _candidateIds;
    std::vector<tessel::Node*> _goodsCells;
    tessel::Node* _root = nullptr;
    tessel::Node* _goodsRow = nullptr;
    tessel::Node* _infoNode = nullptr;
    std::vector<tessel::Vec2> _slotPositions;
    std::vector<tessel::Vec2> _goodsPositions;
    std::vector<tessel::Rect> _goodsRects;
    tessel::Vec2 _bagBase;
    std::array<std::array<tessel::Sprite*, kBagSlots>, kBagPages> _itemSprites{};
    std::array<std::array<tessel::Sprite*, kBagSlots>, kBagPages> _slotBackgrounds{};
    tessel::Node* _bagNode = nullptr;
    int _selectedIndex = -1;
    int _dropIndex = -1;
    tessel::Sprite* _selectFrame = nullptr;
    tessel::Sprite* _arrow = nullptr;
    tessel::Sprite* _dragSprite = nullptr;
    tessel::ui::Text* _titleText = nullptr;
    tessel::ui::Text* _descText = nullptr;
    tessel::ui::Text* _priceText = nullptr;
    tessel::Node* _priceBg = nullptr;
    tessel::ui::Button* _okButton = nullptr;
    tessel::Sprite* _currencyIcon = nullptr;
    tessel::ui::Text* _gradeText = nullptr;
    tessel::ui::Text* _goldText = nullptr;
    tessel::ui::Text* _crystalText = nullptr;
    std::array<GameArmtr*, 4> _characters{};
    PageSelecter* _selector = nullptr;
    int _currentPage = 0;
    bool _busy = false;
    bool _confirmFromDrag = true;
    bool _dragArmed = false;
    tessel::LayerColor* _dialogMask = nullptr;
};
