/*
 * Builds the two maps and the menu mode's backdrop, then switches between map mode and menu mode
 * by running effects, fades and slides on nodes of the menu's tree. tabMap starts the way to the
 * maps through menuEffectSecondOut, and meunEffectMainOut runs the opposite way. Whatever has to
 * wait for an effect to finish goes through the menu's after() with the same duration. The
 * backdrop and map pointers may be null, so their uses are checked.
 */
#include "mainmenu/MenuMaps.h"

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "base/Log.h"
#include "data/ResMgr.h"
#include "data/TeamRosterMgr.h"
#include "data/UserData.h"
#include "mainmenu/MainLayer.h"
#include "math/Size.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "widgets/EffectAction.h"
#include "widgets/QxMenuItemSprite.h"
#include "widgets/ScreenAnchors.h"

using namespace tessel;

namespace {

// Valid saved positions are 0 to 80; initMap replaces anything else with 0.
constexpr int kMapPositions = 81;

// A null image or an effect that cannot be created is skipped, so callers may pass the image of a
// missing tab item.
void runEffect(Node* image, int type, float duration) {
    if (image) {
        if (EffectAction* effect = EffectAction::create(type, false, duration)) {
            image->runAction(effect);
        }
    }
}

} // namespace

// Both nodes start at opacity 0 and stay in the tree; the mode switches only fade them. The z of 4
// puts them over the maps at 0 and 1 but under the page container at 5.
void MenuMaps::buildBackdrop(float top) {
    _background = ui::ImageView::create("bgs/main_darkness_bg.png");
    if (_background) {
        const Vec2 corner = ScreenAnchors::rightTop();
        _background->setScale9Enabled(true);
        _background->setContentSize(Size(corner.x, corner.y));
        _background->setPositionVec(ScreenAnchors::center());
        _background->setOpacity(0);
        _menu.addChildWithZ(_background, 4);
    }
    _logo = Sprite::create("bgs/main_dark_logo.png");
    if (_logo) {
        _logo->setPositionXY(320.0f, top / 2.0f);
        _logo->setOpacity(0);
        _menu.addChildWithZ(_logo, 4);
    }
}

void MenuMaps::initMap() {
    _wordMap = _menu.createWordMap();
    if (_wordMap) {
        _menu.addChildWithZ(_wordMap, 0);
    }
    // The position is checked before it is turned into a map id, so a damaged save still gives a
    // map: 81 or -1 is logged and becomes 0, while 80 passes.
    int position = UserData::getInstance()->current().playerPos;
    if (position < 0 || position >= kMapPositions) {
        log("main menu: saved map position %d is outside 0..80; position 0 is used", position);
        position = 0;
    }
    const int mapId = _menu.mapIdOfPosition(position);
    _gameMap = _menu.createGameMap(mapId);
    if (_gameMap) {
        _menu.addChildWithZ(_gameMap, 1);
    }
}

bool MenuMaps::tabMap(int previous) {
    // This test comes before any change, so a refused switch leaves the menu mode as it was and
    // the caller can keep the old tab.
    if (TeamRosterMgr::getInstance()->getTeamCount() != TeamRosterMgr::kTeamSize) {
        showMessageBox("role_equip_info");
        return false;
    }
    _menu.resetTeam();
    _menu.endGuideStep();
    _menu.setWordMapTouch(true);
    // Both bars are disabled while the modes change; menuEffectSecondOut enables the open-menu bar
    // again once its half second is over.
    _menu._openMenuBar->setEnabled(false);
    _menu._tabBar->setEnabled(false);
    if (_menu._pauseButton) {
        _menu._pauseButton->setVisible(true);
    }
    menuEffectSecondOut();
    _menu._pages.leaveForMap(previous);
    return true;
}

// Tab item 0 gets effect type 0 and the others type 1; menuEffectSecondOut swaps the two types, so
// the pair has to be changed together.
void MenuMaps::meunEffectMainOut(float duration) {
    runEffect(_menu._tabItems[0] ? _menu._tabItems[0]->getNormalImage() : nullptr, 0, duration);
    _menu._tabBar->setVisible(true);
    for (int i = 1; i < MainLayer::kTabs; ++i) {
        runEffect(_menu._tabItems[i] ? _menu._tabItems[i]->getNormalImage() : nullptr, 1, duration);
    }
    // The tab bar accepts input only after the effect, and the open-menu bar stays visible until
    // then.
    _menu.after(duration, [this] {
        _menu._openMenuBar->setVisible(false);
        _menu._tabBar->setEnabled(true);
    });
    // Each map hides itself by an action of its own.
    for (Node* map : {_gameMap, _wordMap}) {
        if (map) {
            map->runAction(Sequence::create(DelayTime::create(duration), Hide::create()));
        }
    }
    if (_background) {
        _background->runAction(FadeIn::create(duration));
    }
    if (_logo) {
        _logo->runAction(FadeIn::create(duration));
    }
    _menu._pages.slideContainerIn(duration);
    if (_menu._tabHighlight) {
        _menu._tabHighlight->setVisible(true);
    }
}

// The duration is fixed at half a second here, unlike the opposite switch, whose caller chooses
// it.
void MenuMaps::menuEffectSecondOut() {
    constexpr float kOut = 0.5f;
    _menu._openMenuBar->setVisible(true);
    runEffect(_menu._tabItems[0] ? _menu._tabItems[0]->getNormalImage() : nullptr, 1, kOut);
    for (int i = 1; i < MainLayer::kTabs; ++i) {
        runEffect(_menu._tabItems[i] ? _menu._tabItems[i]->getNormalImage() : nullptr, 0, kOut);
    }
    _menu.after(kOut, [this] {
        _menu._tabBar->setVisible(false);
        _menu._openMenuBar->setEnabled(true);
    });
    if (_background) {
        _background->runAction(FadeOut::create(kOut));
    }
    if (_logo) {
        _logo->runAction(FadeOut::create(kOut));
    }
    // The maps are shown at once rather than after the fade, so that they appear through the
    // backdrop as it grows transparent.
    if (_gameMap) {
        _gameMap->setVisible(true);
    }
    if (_wordMap) {
        _wordMap->setVisible(true);
    }
    if (_menu._tabHighlight) {
        _menu._tabHighlight->setVisible(false);
    }
}

void MenuMaps::hideMenuForStory() {
    for (Node* node :
         {static_cast<Node*>(_menu._openMenuBar), static_cast<Node*>(_menu._menuBarBg), _wordMap}) {
        if (node) {
            node->setVisible(false);
        }
    }
}

// The menus return after 1.5 seconds and the boss hint follows at 2.5, one second later, when the
// world map is visible again.
void MenuMaps::leaveStory(bool skipBossHint) {
    _menu.after(1.5f, [this] {
        for (Node* node :
             {static_cast<Node*>(_menu._openMenuBar), static_cast<Node*>(_menu._menuBarBg), _wordMap}) {
            if (node) {
                node->setVisible(true);
            }
        }
    });
    if (!skipBossHint) {
        _menu.after(2.5f, [this] { popBossGuide(); });
    }
}

void MenuMaps::popBossGuide() {
    UserData* data = UserData::getInstance();
    // The hint needs both a passed boss entry 10 and a stored flag of exactly 1; the flag defaults
    // to 0, so without it nothing happens.
    if (data->current().isPassBoss[10] < 1 || data->getIntItem("key_pop_bossguide", 0) != 1) {
        return;
    }
    // Clearing the flag first makes the hint appear once for each time it is set.
    data->setIntItem("key_pop_bossguide", 0);
    _menu.selectFurthestBossStage();
    constexpr int kSpeaker = 2;
    _menu.showRoleSpeech(kSpeaker, "guide_pop_boss");
    _menu.after(3.0f, [this] { _menu.hideRoleSpeech(kSpeaker); });
}

// The moves are relative, so _sideMenusShown must block a second call; otherwise the bars would
// sink another 150 and one slide back would not restore them.
void MenuMaps::slideMenusAway(float duration) {
    if (!_sideMenusShown) {
        return;
    }
    for (Node* node : {static_cast<Node*>(_menu._menuBarBg), static_cast<Node*>(_menu._openMenuBar)}) {
        if (node) {
            node->runAction(EaseSineOut::create(MoveBy::create(duration, Vec2(0.0f, -150.0f))));
        }
    }
    // The side menus take 0.6 of the time: with a duration of 0.5 they finish after 0.3.
    if (_menu._sideMenus.left()) {
        _menu._sideMenus.left()->runAction(
            EaseSineOut::create(MoveBy::create(0.6f * duration, Vec2(-100.0f, 0.0f))));
    }
    if (_menu._sideMenus.right()) {
        _menu._sideMenus.right()->runAction(
            EaseSineOut::create(MoveBy::create(0.6f * duration, Vec2(130.0f, 0.0f))));
    }
    _sideMenusShown = false;
}

// Each offset is the exact opposite of the one in slideMenusAway (150, 100 and -130), which brings
// the nodes back to where they began. Changing one side alone would make the menus drift with
// every walk.
void MenuMaps::slideMenusBack(float duration) {
    if (_sideMenusShown) {
        return;
    }
    for (Node* node : {static_cast<Node*>(_menu._menuBarBg), static_cast<Node*>(_menu._openMenuBar)}) {
        if (node) {
            node->runAction(EaseSineOut::create(MoveBy::create(duration, Vec2(0.0f, 150.0f))));
        }
    }
    if (_menu._sideMenus.left()) {
        _menu._sideMenus.left()->runAction(
            EaseSineOut::create(MoveBy::create(0.6f * duration, Vec2(100.0f, 0.0f))));
    }
    if (_menu._sideMenus.right()) {
        _menu._sideMenus.right()->runAction(
            EaseSineOut::create(MoveBy::create(0.6f * duration, Vec2(-130.0f, 0.0f))));
    }
    _sideMenusShown = true;
}
