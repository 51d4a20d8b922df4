// The pages of the main menu's menu mode: the character page, the weapon and skill page views (one page
// per character, side by side), the bag page, the page marks and the party's totals over the pages; how
// each tab brings its page in, and the touches the pages take from the menu. The menu owns it; it builds
// its nodes into the menu's tree and keeps pointers to them (the tree owns the nodes).
#pragma once

#include <array>

#include "math/Size.h"
#include "math/Vec2.h"

namespace tessel {
class Event;
class Layer;
class Node;
class Touch;
namespace ui {
class TextAtlas;
}
} // namespace tessel
namespace qxui {
class QxPageView;
}
class MainLayer;

class MenuPages {
public:
    static constexpr int kCharacters = 5;

    explicit MenuPages(MainLayer& menu);
    MenuPages(const MenuPages&) = delete;
    MenuPages& operator=(const MenuPages&) = delete;

    /// The page container at z 5 (hidden) and the bag page at z 6 (hidden, not listening).
    void buildContainer(float top);
    /// The party's totals and the page marks at z 8 (hidden).
    void buildTotalsAndMarks(float top);
    /// The weapon and skill views in the container (hidden), a page of each for every character.
    void buildViews();
    /// The character page under the views in the container.
    void buildCharacterPage();

    // The tabs: each brings its page in from the tab shown before.
    void tabCharacters(int previous);
    void tabWeapons(int previous);
    void tabSkills(int previous);
    void tabBag(int previous);
    /// The first tab from the map: the character page with the totals sliding in.
    void enterFromMap();
    /// Another page than the bag's after the bag: the container slides back and the bag out.
    void leaveBag(float top);
    /// The map tab: the container, the bag and the totals slide out.
    void leaveForMap(int previous);
    /// The container slides in from the right (the menu opens).
    void slideContainerIn(float duration);
    void resetPages();
    void resetPageMarks();
    void setBagListening(bool listening);

    /// A touch on the weapon (tab 2) or skill (tab 3) page shown; false on another tab.
    bool touchBegan(int tab, tessel::Touch* touch);
    /// A move (0), end (1) or cancel (2) to every visible page view.
    void forwardTouch(int phase, tessel::Touch* touch, tessel::Event* event);

    void updateTeamAttr();
    void refreshPlayerInfo(int character);
    void updateEquipLayer(int character);

    tessel::Node* topInfoNode() const { return _topInfoNode; }
    tessel::Node* pageMarkNode() const { return _pageMarkNode; }
    tessel::Node* pageContainer() const;
    qxui::QxPageView* weaponView() const { return _weaponView; }
    qxui::QxPageView* skillView() const { return _skillView; }

private:
    void onPageTurned(qxui::QxPageView* view);
    void slideInSidePage(int previous, qxui::QxPageView* view, qxui::QxPageView* other, int neighbourTab,
                         const tessel::Vec2& ownSide, const tessel::Vec2& otherSide, bool freshFromBelow);
    tessel::Node* currentPageOf(qxui::QxPageView* view, bool weapons) const;

    MainLayer& _menu;
    tessel::Node* _characterPage = nullptr;
    tessel::Layer* _pageContainer = nullptr;
    qxui::QxPageView* _weaponView = nullptr;
    qxui::QxPageView* _skillView = nullptr;
    qxui::QxPageView* _currentView = nullptr;
    tessel::Vec2 _pageShown, _pageRight, _pageLeft;
    tessel::Size _pageSize;
    tessel::Node* _bagPage = nullptr;
    tessel::Node* _topInfoNode = nullptr;
    tessel::Node* _pageMarkNode = nullptr;
    tessel::ui::TextAtlas* _hpTotalLabel = nullptr;
    tessel::ui::TextAtlas* _defenceTotalLabel = nullptr;
    std::array<tessel::Node*, kCharacters> _skillPages{};
    std::array<tessel::Node*, kCharacters> _weaponPages{};
};
