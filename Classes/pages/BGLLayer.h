// The furnace dialog: the player puts weapon parts of any character into the furnace (tap, hold or the
// all-in button, with take-back buttons), presses and releases on the furnace to smelt them, and gets
// parts of one grade for random characters plus a bonus item. Ten upgrade levels bought with gold make
// the conversion cheaper. Parts leave the save only when a smelt completes.
#pragma once

#include <array>

#include "2d/Layer.h"
#include "math/Rect.h"
#include "math/Vec2.h"

namespace tessel {
class Node;
class ProgressTimer;
class Sprite;
namespace ui {
class Button;
class ImageView;
class Layout;
class TextAtlas;
} // namespace ui
} // namespace tessel
namespace mosaic {
class Armature;
}
namespace qxui {
class QxPageView;
}

class BGLLayer : public tessel::Layer {
public:
    static constexpr int kPages = 5;
    static constexpr int kCellsPerPage = 10;
    static constexpr int kWeapons = kPages * kCellsPerPage;
    static constexpr float kHoldSeconds = 0.5f;
    static constexpr float kRepeatSeconds = 0.1f;
    static constexpr float kDragPoints = 10.0f;
    enum Gesture { kUndecided = 0, kHold = 1, kDrag = 2, kTap = 3 };

    static BGLLayer* create();
    ~BGLLayer() override;
    bool init() override;
    void update(float deltaSeconds) override;

    /// The cell 0..9 of the shown page under a screen point, or -1.
    static int cellAt(const tessel::Vec2& screen);
    /// Moves parts of weapon w between the player's stock (delta +1: back out) and the furnace (-1).
    void changePartCount(int w, int delta);
    /// Puts every part of weapon w in, or takes them all back.
    void setAllIn(int w, bool takeAll);
    /// Turns the experience into parts and the bonus item (granted by a reward pop-up), or tells the
    /// player that it was too little ("bgl_failed").
    void smeltResult(float experience);
    void resetPartCounts();
    void refreshLevel();
    void refreshAllInButton();
    void showDes();
    /// The upgrade button's release: the next level for gold, nothing at the last level.
    void upgrade();
    /// The close button's release (nothing while smelting).
    void close();

    // What tests look at.
    int workingCount(int w) const { return _working[static_cast<size_t>(w)]; }
    float pendingExperience() const { return _pending; }
    bool isSmelting() const { return _smelting; }
    bool isGuardUp() const { return _guard; }
    tessel::ProgressTimer* getRing() const { return _ring; }
    mosaic::Armature* getFurnace() const { return _furnace; }
    tessel::ui::Button* getTakeBackButton(int w) const { return _takeBack[static_cast<size_t>(w)]; }
    tessel::ui::Button* getAllInButton() const { return _allIn; }
    tessel::ui::Button* getUpgradeButton() const { return _upgradeButton; }
    tessel::ui::Button* getCloseButton() const { return _closeButton; }
    tessel::Node* getUpgradeGroup() const { return _upgradeGroup; }
    tessel::Node* getDescriptionPanel() const { return _description; }
    static tessel::Vec2 cellPosition(int k);
    static const tessel::Rect& furnaceRect();

protected:
    BGLLayer() = default;

private:
    // The builders of init, in the order the parts are drawn.
    void logDamagedSave() const;
    void buildGround(float top);
    void buildTopRow(float top);
    void buildPanels();
    void buildUpgradeGroup();
    void buildHelpButton();
    void buildFurnace();
    void buildCellPages();
    void buildCell(tessel::ui::Layout* page, int w, int k);
    void buildPageMarks();
    void listenToCells();
    void showDesOnFirstVisit();
    void buildAllInButton();

    bool onCellTouchBegan(tessel::Touch* touch);
    void onCellTouchMoved(tessel::Touch* touch);
    void onCellTouchEnded(tessel::Touch* touch);
    void onCellTouchCancelled();
    void onTakeBackTouch(tessel::Ref* sender, int type);
    void onFurnaceMovement(mosaic::Armature* armature, int type, const std::string& movement);
    void onPageTurned();
    void releaseFurnace(const tessel::Vec2& location);
    void commitParts();
    void setRing(float experience);
    void showCount(int w);
    void flyPicture(int w, float delaySeconds);
    int level() const;
    int savedCount(int w) const;

    tessel::Node* _content = nullptr;
    tessel::Vec2 _touchStart;
    float _holdTime = 0.0f;
    float _repeatTimer = 0.0f;
    bool _pressing = false;
    int _selected = -1;
    bool _guard = false;
    bool _furnacePressed = false;
    bool _smelting = false;
    int _gesture = kUndecided;
    std::array<int, kWeapons> _working{};
    std::array<tessel::ui::TextAtlas*, kWeapons> _countLabels{};
    std::array<tessel::ui::ImageView*, kWeapons> _countPlates{};
    std::array<tessel::ui::Button*, kWeapons> _takeBack{};
    std::array<tessel::Node*, kWeapons> _cellNodes{};
    std::array<tessel::ui::Layout*, kPages> _pages{};
    std::array<tessel::Sprite*, kPages> _pageMarks{};
    int _currentPage = 0;
    mosaic::Armature* _furnace = nullptr;
    tessel::ProgressTimer* _ring = nullptr;
    tessel::ui::TextAtlas* _levelLabel = nullptr;
    tessel::ui::TextAtlas* _costLabel = nullptr;
    float _pending = 0.0f;
    tessel::Node* _upgradeGroup = nullptr;
    tessel::ui::Button* _upgradeButton = nullptr;
    tessel::ui::Button* _closeButton = nullptr;
    tessel::Sprite* _selectionFrame = nullptr;
    qxui::QxPageView* _pageView = nullptr;
    tessel::ui::Button* _allIn = nullptr;
    tessel::Node* _description = nullptr;
};
