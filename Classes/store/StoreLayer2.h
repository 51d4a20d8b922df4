// The store: four tab pages (store boxes, nine hot goods, gold packs, crystal packs). Boxes, packs and the
// refresh are bought through an immediate purchase; the hot goods, dealt from the player's progress and
// owned weapons and kept in the save data, are paid on this screen. The hot goods are dealt anew every
// four hours (timer slot 2) and on a paid refresh. A modal layer. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "2d/Layer.h"

namespace tessel {
class Sprite;
namespace ui {
class Button;
class PageView;
class Text;
class TextAtlas;
} // namespace ui
} // namespace tessel
class TimeCountDownNode;

class StoreLayer2 : public tessel::Layer {
public:
    static constexpr const char* kLayout = "lyt/newstoreui.lyt";
    static constexpr int kPages = 4;
    static constexpr int kCells = 9;
    static constexpr int kRefreshSlot = 2;
    static constexpr int32_t kRefreshSeconds = 14400;
    static constexpr int kTipZOrder = 5;
    static constexpr int kPopupZOrder = 10;
    /// The refresh's crystal cost by the day's paid refreshes so far (the last for every later one).
    static constexpr std::array<int32_t, 6> kRefreshCosts = {6, 8, 12, 18, 25, 40};

    /// One cell's goods: item id, count, price and payment type.
    struct Goods {
        int32_t itemId = 0;
        int32_t count = 0;
        int32_t price = 0;
        int32_t paytype = 0;
    };

    static StoreLayer2* create();
    ~StoreLayer2() override;
    bool init() override;

    void selectPage(int page);
    void updateTabs();
    /// Deals new hot goods when asked, then shows the nine cells.
    void updateHotGoods(bool regenerate);
    /// A box-opening pop-up of the box type on the store.
    void showBoxReward(int boxType);
    void showWenInfo(int weaponId, int cell);
    void showSkillInfo(int skillId, int cell);
    void showItemInfo(int itemId, int cell);

    void onTabClicked(int page);
    void onHotGoodsClicked(int cell);
    void onInfoClicked(int cell);
    void onRefreshClicked();
    void onBoxClicked(int box);
    void onGoldPackClicked(int pack);
    void onCrystalPackClicked(int pack);

    /// The goods a cell's reference stands for; false for a reference the tables do not hold.
    static bool goodsOf(int32_t reference, Goods& outGoods);
    int currentPage() const { return _currentPage; }
    int32_t cellItem(int cell) const { return _cellItems[static_cast<size_t>(cell)]; }
    tessel::Node* root() const { return _root; }
    tessel::Node* pageRoot(int page) const { return _pageRoots[static_cast<size_t>(page)]; }
    tessel::Node* soldOutNode(int cell) const { return _soldOut[static_cast<size_t>(cell)]; }
    tessel::ui::Button* cellButton(int cell) const { return _cells[static_cast<size_t>(cell)].button; }
    tessel::ui::Button* infoButton(int cell) const { return _cells[static_cast<size_t>(cell)].info; }
    tessel::ui::Button* refreshButton() const { return _refreshButton; }
    TimeCountDownNode* countdown() const { return _countdown; }
    tessel::Node* tip() const { return _tip; }

private:
    struct Cell {
        tessel::ui::Button* button = nullptr;
        tessel::ui::Button* info = nullptr;
        tessel::ui::Text* name = nullptr;
        tessel::Sprite* icon = nullptr;
        tessel::ui::TextAtlas* count = nullptr;
        tessel::Sprite* countPlate = nullptr;
        tessel::Sprite* currency = nullptr;
        tessel::ui::Text* price = nullptr;
        tessel::Sprite* part = nullptr;
        tessel::Sprite* background = nullptr;
    };

    StoreLayer2() = default;
    void initTabs();
    void initHotGoodsPage();
    void initBoxPage(int tier);
    void initPackPages();
    void initCountdown();
    void dealCell(int cell, bool regenerate, const std::vector<std::vector<int>>& ownedWeapons);
    void showCell(int cell);
    void showRefreshCost();
    /// Whether the saved references name goods the tables hold.
    bool savedCellsValid() const;
    void openPurchase(const char* goodsId);
    tessel::Node* makeTip(int cell, bool weapon);

    tessel::Node* _root = nullptr;
    tessel::Node* _tabBar = nullptr;
    tessel::ui::PageView* _pageView = nullptr;
    std::array<tessel::Node*, kPages> _pageRoots{};
    std::array<tessel::ui::Button*, kPages> _tabButtons{};
    std::array<tessel::Sprite*, kPages> _tabPictures{};
    std::array<Cell, kCells> _cells{};
    std::array<tessel::Node*, kCells> _soldOut{};
    std::array<int32_t, kCells> _cellItems{};
    tessel::ui::Button* _refreshButton = nullptr;
    tessel::ui::Text* _refreshText = nullptr;
    TimeCountDownNode* _countdown = nullptr;
    tessel::Node* _tip = nullptr;
    int32_t _refreshInterval = kRefreshSeconds;
    int _currentPage = 0;
};
