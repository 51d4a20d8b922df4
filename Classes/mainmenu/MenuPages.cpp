/*
 * Builds and moves the pages of the menu mode. The character page and two paged views, weapons and
 * skills, share one container layer, while the bag page and the totals node sit beside it in the
 * menu's tree. Each tab method receives the tab being left and picks its slide from it: 1 is the
 * character tab, 2 weapons, 3 skills and 4 the bag. buildContainer has to run before
 * buildCharacterPage and buildViews, which add to the container, and the tab methods need the
 * views built. _currentView links the last side page opened with the touches that follow.
 */
#include "mainmenu/MenuPages.h"

#include <cstddef>
#include <string>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Layer.h"
#include "2d/Sprite.h"
#include "base/TextJoin.h"
#include "mainmenu/MainLayer.h"
#include "pages/PlayerPanel.h"
#include "platform/Touch.h"
#include "ui/Layout.h"
#include "ui/TextAtlas.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/QxPageView.h"
#include "widgets/ScreenAnchors.h"

using namespace tessel;

namespace {

// The mark node is searched for mark_0 to mark_4.
constexpr int kPages = 5;
constexpr float kPageWidth = 640.0f;
constexpr float kPageHeight = 550.0f;
constexpr float kTabSlide = MainLayer::kTabSlide;

float visibleTop() {
    return ScreenAnchors::top().y;
}

} // namespace

// The three resting places share one height and lie a page width apart, so neighbouring views meet
// edge to edge while sliding. With a top of 960 they are at y 130 and x -640, 0 and 640.
MenuPages::MenuPages(MainLayer& menu) : _menu(menu) {
    const float top = ScreenAnchors::top().y;
    _pageShown = Vec2(0.0f, top / 2.0f - 350.0f);
    _pageRight = Vec2(kPageWidth, top / 2.0f - 350.0f);
    _pageLeft = Vec2(-kPageWidth, top / 2.0f - 350.0f);
    _pageSize = Size(kPageWidth, kPageHeight);
}

// The bag page is a child of the menu and not of the container, which lets tabBag and leaveBag
// move the two separately. It starts hidden and without touch listening.
void MenuPages::buildContainer(float top) {
    _pageContainer = Layer::create();
    _pageContainer->setVisible(false);
    _menu.addChildWithZ(_pageContainer, 5);
    _bagPage = _menu.createBagPage();
    if (_bagPage) {
        // Centres a 960-high layout on the visible height: a top of 1136 gives y 88, and a top of
        // 960 gives 0.
        _bagPage->setPositionXY(0.0f, (top - 960.0f) / 2.0f);
        _bagPage->setVisible(false);
        _menu.addChildWithZ(_bagPage, 6);
        setBagListening(false);
    }
}

void MenuPages::buildTotalsAndMarks(float top) {
    _topInfoNode = createLayoutNode("lyt/topinfonode.lyt");
    if (_topInfoNode) {
        _topInfoNode->setPositionXY(320.0f, top - 110.0f);
        _topInfoNode->setVisible(false);
        _menu.addChildWithZ(_topInfoNode, 8);
        // The labels stay null when the layout or the child is missing, and updateTeamAttr then
        // skips them.
        _hpTotalLabel = findLayoutChild<ui::TextAtlas>(_topInfoNode, "AtlasLabel_1");
        _defenceTotalLabel = findLayoutChild<ui::TextAtlas>(_topInfoNode, "AtlasLabel_1_0");
    }
    _pageMarkNode = createLayoutNode("lyt/pagemarknode.lyt");
    if (_pageMarkNode) {
        _pageMarkNode->setPositionXY(320.0f, 120.0f);
        _pageMarkNode->setVisible(false);
        _menu.addChildWithZ(_pageMarkNode, 8);
    }
}

void MenuPages::buildCharacterPage() {
    _characterPage = _menu.createCharacterPage();
    if (_characterPage) {
        _pageContainer->addChildWithZ(_characterPage, 0);
    }
}

// Creates both views with one page per character in the same order, so a page index is also a
// character index in either view. currentPageOf and tabCharacters rely on this.
void MenuPages::buildViews() {
    auto makeView = [this](const Vec2& at, int z) {
        qxui::QxPageView* view = qxui::QxPageView::create();
        view->setContentSize(_pageSize);
        view->setPositionVec(at);
        view->setVisible(false);
        view->setPagingEnabled(false);
        view->setClippingEnabled(true);
        view->setCustomScrollThreshold(150.0f);
        // The listener captures the view it is attached to, so onPageTurned reads the index of the
        // view that turned.
        view->addEventListener([this, view](Ref*, ui::PageView::EventType type) {
            if (type == ui::PageView::EventType::TURNING) {
                onPageTurned(view);
            }
        });
        _pageContainer->addChildWithZ(view, z);
        return view;
    };
    _weaponView = makeView(_pageShown, 1);
    _skillView = makeView(_pageRight, 2);
    for (int i = 0; i < kCharacters; ++i) {
        // The wrapping layout is added even when the hook returns no page; leaving it out would
        // shift the index of every later character.
        ui::Layout* weaponPage = ui::Layout::create();
        weaponPage->setContentSize(_pageSize);
        _weaponPages[i] = _menu.createEquipPage(i);
        if (_weaponPages[i]) {
            weaponPage->addChild(_weaponPages[i]);
        }
        _weaponView->addPage(weaponPage);
        ui::Layout* skillPage = ui::Layout::create();
        skillPage->setContentSize(_pageSize);
        _skillPages[i] = _menu.createSkillPage(i);
        if (_skillPages[i]) {
            skillPage->addChild(_skillPages[i]);
        }
        _skillView->addPage(skillPage);
    }
    _currentView = _weaponView;
}

// Lights the mark of the view's current page and dims the rest: on page 2, mark_2 gets the first
// frame and the others the second. Missing marks are skipped.
void MenuPages::onPageTurned(qxui::QxPageView* view) {
    if (!_pageMarkNode) {
        return;
    }
    for (int i = 0; i < kPages; ++i) {
        if (auto* mark = findLayoutChild<Sprite>(_pageMarkNode, tessel::joinText("mark_", i))) {
            mark->setSpriteFrame(i == view->getCurPageIndex() ? "mainui_pagemark_1.png"
                                                              : "mainui_pagemark_0.png");
        }
    }
}

// Restores the starting arrangement, with weapons in place, skills one page to the right and the
// container at the origin. Visibility is not touched, so the caller has to see to that.
void MenuPages::resetPages() {
    _weaponView->setCurPageIndex(0);
    _skillView->setCurPageIndex(0);
    resetPageMarks();
    _weaponView->setPositionVec(_pageShown);
    _skillView->setPositionVec(_pageRight);
    if (_characterPage) {
        _menu.showListAtOnce(_characterPage);
    }
    _pageContainer->setPositionXY(0.0f, 0.0f);
}

void MenuPages::resetPageMarks() {
    if (!_pageMarkNode) {
        return;
    }
    for (int i = 0; i < kPages; ++i) {
        if (auto* mark = findLayoutChild<Sprite>(_pageMarkNode, tessel::joinText("mark_", i))) {
            mark->setSpriteFrame(i == 0 ? "mainui_pagemark_1.png" : "mainui_pagemark_0.png");
        }
    }
}

// A missing view counts as index -1 and gives null, as does an index past the last character. An
// entry inside the range can be null too, when its hook built no page, so callers check the
// result.
Node* MenuPages::currentPageOf(qxui::QxPageView* view, bool weapons) const {
    const std::ptrdiff_t index = view ? view->getCurPageIndex() : -1;
    if (index < 0 || index >= kCharacters) {
        return nullptr;
    }
    return weapons ? _weaponPages[index] : _skillPages[index];
}

// Phase 0 is a move, 1 an end and any other value a cancel. Each visible view gets the touch, so
// during a slide between weapons and skills both of them receive it.
void MenuPages::forwardTouch(int phase, Touch* touch, Event* event) {
    ui::PageView* details = nullptr;
    if (_characterPage) {
        details = _menu.detailPageView(_characterPage);
    }
    for (ui::PageView* view :
         {static_cast<ui::PageView*>(_weaponView), static_cast<ui::PageView*>(_skillView), details}) {
        if (!view || !view->isVisible()) {
            continue;
        }
        if (phase == 0) {
            view->onTouchMoved(touch, event);
        } else if (phase == 1) {
            view->onTouchEnded(touch, event);
        } else {
            view->onTouchCancelled(touch, event);
        }
    }
}

// The totals are computed anew on each call; nothing here watches the team, so this has to be
// called after a change to show it.
void MenuPages::updateTeamAttr() {
    const PlayerPanel::TeamTotals totals = PlayerPanel::teamTotals();
    if (_hpTotalLabel) {
        _hpTotalLabel->setString(std::to_string(totals.hp));
    }
    if (_defenceTotalLabel) {
        _defenceTotalLabel->setString(std::to_string(totals.defence));
    }
}

void MenuPages::refreshPlayerInfo(int character) {
    if (_characterPage) {
        _menu.updatePlayerInfo(_characterPage, character);
    }
}

// The check for a missing bag page sits here, so the tab methods can call this without one of
// their own.
void MenuPages::setBagListening(bool listening) {
    if (_bagPage) {
        _menu.setBagTouchListening(_bagPage, listening);
    }
}

// From weapons or skills the open view drops out of sight while the character list returns; from
// any other tab the list is shown at once and both views are hidden.
void MenuPages::tabCharacters(int previous) {
    setBagListening(false);
    if (_pageMarkNode) {
        _pageMarkNode->setVisible(false);
    }
    _menu.setWordMapTouch(false);
    if (previous == 2 || previous == 3) {
        qxui::QxPageView* leaving = previous == 2 ? _weaponView : _skillView;
        qxui::QxPageView* other = previous == 2 ? _skillView : _weaponView;
        if (_characterPage) {
            // The page index is passed on as the character to return to, so it has to be read
            // before the delayed reset below sets it to 0.
            _menu.showChangeBackTo(_characterPage, kTabSlide, static_cast<int>(leaving->getCurPageIndex()));
        }
        // The view waits 0.2 seconds, then falls by its own height of 550 below the origin and
        // hides.
        leaving->runAction(Sequence::create(DelayTime::create(0.2f),
                                            MoveTo::create(0.2f, Vec2(0.0f, -kPageHeight)), Hide::create()));
        if (_topInfoNode) {
            _topInfoNode->setVisible(true);
            // Starting at -320, the move of 640 ends at 320, the node's normal place. This undoes
            // the exit to the left in slideInSidePage.
            _topInfoNode->setPositionX(-320.0f);
            _topInfoNode->runAction(
                Sequence::create(DelayTime::create(0.2f), MoveBy::create(0.2f, Vec2(640.0f, 0.0f))));
        }
        other->setVisible(false);
    } else {
        if (_characterPage) {
            _menu.showListAtOnce(_characterPage);
        }
        _weaponView->setVisible(false);
        _skillView->setVisible(false);
    }
    // The indexes are reset after the slide time and not at once, so the leaving view does not
    // jump to the first character as it starts to go.
    _menu.after(kTabSlide, [this] {
        _skillView->setCurPageIndex(0);
        _weaponView->setCurPageIndex(0);
        resetPageMarks();
    });
}

// Weapons lie on the left: coming from skills (3), this view enters from x -640 and the skills
// view leaves to 640. tabSkills passes the mirrored sides.
void MenuPages::tabWeapons(int previous) {
    slideInSidePage(previous, _weaponView, _skillView, 3, _pageLeft, _pageRight, true);
}

void MenuPages::tabSkills(int previous) {
    // From below the page index stays: entering the character tab already put both views on page 0.
    slideInSidePage(previous, _skillView, _weaponView, 2, _pageRight, _pageLeft, false);
}

// The weapon and skill pages lie side by side: from its neighbour's tab a page slides in from its own
// side at the neighbour's page index; from the character tab it stands in place; from elsewhere it rises
// from below.
void MenuPages::slideInSidePage(int previous, qxui::QxPageView* view, qxui::QxPageView* other,
                                int neighbourTab, const Vec2& ownSide, const Vec2& otherSide,
                                bool freshFromBelow) {
    _menu.endGuideStep();
    setBagListening(false);
    if (_pageMarkNode) {
        _pageMarkNode->setVisible(true);
    }
    _menu.setWordMapTouch(false);
    if (previous == neighbourTab) {
        // Copying the index keeps the same character in view: leaving weapons on page 2 opens
        // skills on page 2. The page marks need no reset here for the same reason.
        view->setCurPageIndex(other->getCurPageIndex());
        view->setPositionVec(ownSide);
        view->setVisible(true);
        view->runAction(MoveTo::create(kTabSlide, _pageShown));
        other->runAction(Sequence::create(MoveTo::create(kTabSlide, otherSide), Hide::create()));
    } else if (previous == 4) {
        // Tab 4 is the bag. The view is put straight into its shown place, because the whole
        // container slides in when leaveBag runs, and the character page changes with duration 0
        // so that no second movement is seen.
        if (_characterPage) {
            _menu.showChangeToOtherLayer(_characterPage, 0.0f);
        }
        view->setPositionVec(_pageShown);
        view->setVisible(true);
        view->setCurPageIndex(0);
        other->setVisible(false);
        resetPageMarks();
        if (_topInfoNode) {
            // From 320 the node moves out to 960, right of the screen, along with the bag.
            _topInfoNode->setPositionX(320.0f);
            _topInfoNode->runAction(MoveBy::create(kTabSlide, Vec2(640.0f, 0.0f)));
        }
    } else {
        if (_characterPage) {
            _menu.showChangeToOtherLayer(_characterPage, kTabSlide);
        }
        // Starts one page height below the origin, at y -550, and rises to the shown place.
        view->setPositionVec(Vec2(0.0f, -kPageHeight));
        view->setVisible(true);
        if (freshFromBelow) {
            view->setCurPageIndex(0);
            resetPageMarks();
        }
        view->runAction(MoveTo::create(kTabSlide, _pageShown));
        if (_topInfoNode) {
            // Ends at -320, left of the screen, which is where tabCharacters picks it up again.
            _topInfoNode->setPositionX(320.0f);
            _topInfoNode->runAction(MoveBy::create(0.2f, Vec2(-640.0f, 0.0f)));
        }
        other->setVisible(false);
    }
    // touchBegan and its page lookup use this view, so it must be set on each of the three paths.
    _currentView = view;
}

// The container leaves to the left while the bag enters from the right, both over the same time,
// so they move as one strip.
void MenuPages::tabBag(int previous) {
    _menu.endGuideStep();
    _menu.setWordMapTouch(false);
    if (_pageMarkNode) {
        _pageMarkNode->setVisible(false);
    }
    const float top = visibleTop();
    // The container's x is set first so that the slide starts from the origin whatever an earlier
    // slide left behind.
    _pageContainer->setPositionX(0.0f);
    _pageContainer->runAction(
        Sequence::create(MoveTo::create(kTabSlide, Vec2(-640.0f, 0.0f)), Hide::create()));
    if (_bagPage) {
        _bagPage->setPositionX(640.0f);
        _bagPage->setVisible(true);
        setBagListening(true);
        _bagPage->runAction(MoveTo::create(kTabSlide, Vec2(0.0f, (top - 960.0f) / 2.0f)));
    }
    // From the character tab the totals already stand at 320 and stay; from other tabs they enter
    // from 960 and stop there.
    if (previous != 1 && _topInfoNode) {
        _topInfoNode->setPositionX(960.0f);
        _topInfoNode->runAction(MoveBy::create(kTabSlide, Vec2(-640.0f, 0.0f)));
    }
}

// An index out of range or a character without a page is ignored.
void MenuPages::updateEquipLayer(int character) {
    if (character < 0 || character >= kCharacters || !_weaponPages[character]) {
        return;
    }
    _menu.refreshEquipPage(_weaponPages[character]);
}

// The flag given to currentPageOf has to match the tab, since it chooses between the weapon and
// skill arrays while the index comes from _currentView. The touch is claimed on tabs 2 and 3 even
// when there is no page to receive it; other tabs return false.
bool MenuPages::touchBegan(int tab, Touch* touch) {
    if (tab == 3) {
        if (Node* page = currentPageOf(_currentView, false); page) {
            _menu.skillTouchSlot(page, touch->getLocation());
        }
        return true;
    }
    if (tab == 2) {
        if (Node* page = currentPageOf(_currentView, true); page) {
            _menu.equipTouchBegan(page, touch->getLocation());
        }
        return true;
    }
    return false;
}

// Only the totals slide in here, from 960 to 320; the container is brought in by slideContainerIn.
// Hiding both views leaves the character page as the one seen in the container.
void MenuPages::enterFromMap() {
    setBagListening(false);
    if (_pageMarkNode) {
        _pageMarkNode->setVisible(false);
    }
    _weaponView->setVisible(false);
    _skillView->setVisible(false);
    if (_topInfoNode) {
        _topInfoNode->setVisible(true);
        _topInfoNode->setPositionX(960.0f);
        _topInfoNode->runAction(MoveBy::create(kTabSlide, Vec2(-640.0f, 0.0f)));
    }
}

// The reverse of tabBag: the container returns from -640 and the bag goes to 640. The container is
// made visible first, because tabBag's slide ended by hiding it.
void MenuPages::leaveBag(float top) {
    _pageContainer->setVisible(true);
    _pageContainer->setPositionX(-640.0f);
    _pageContainer->runAction(MoveTo::create(kTabSlide, Vec2(0.0f, 0.0f)));
    if (_bagPage) {
        _bagPage->setPositionX(0.0f);
        _bagPage->runAction(
            Sequence::create(MoveTo::create(kTabSlide, Vec2(640.0f, (top - 960.0f) / 2.0f)), Hide::create()));
    }
}

void MenuPages::leaveForMap(int previous) {
    setBagListening(false);
    if (_pageMarkNode) {
        _pageMarkNode->setVisible(false);
    }
    _pageContainer->runAction(
        Sequence::create(MoveBy::create(kTabSlide, Vec2(-640.0f, 0.0f)), Hide::create()));
    // The bag has its own slide because it is not inside the container, and only needs it when it
    // was the open page.
    if (previous == 4 && _bagPage) {
        _bagPage->runAction(Sequence::create(MoveBy::create(kTabSlide, Vec2(-640.0f, 0.0f)), Hide::create()));
    }
    // Coming from weapons or skills the totals are already off to the left, so they are moved only
    // from the character tab and the bag, where they stand at 320.
    if ((previous == 1 || previous == 4) && _topInfoNode) {
        _topInfoNode->setPositionX(320.0f);
        _topInfoNode->runAction(
            Sequence::create(MoveBy::create(kTabSlide, Vec2(-640.0f, 0.0f)), Hide::create()));
    }
}

// Both ends of the slide are absolute, so it does not matter how far the relative move in
// leaveForMap carried the container. It has to be shown again because that move ends in a hide.
void MenuPages::slideContainerIn(float duration) {
    _pageContainer->setPositionX(640.0f);
    _pageContainer->setVisible(true);
    _pageContainer->runAction(MoveTo::create(duration, Vec2(0.0f, 0.0f)));
}

Node* MenuPages::pageContainer() const {
    return _pageContainer;
}
