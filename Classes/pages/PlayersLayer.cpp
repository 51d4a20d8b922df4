/*
 * Shows the characters as cards in a scrolling list and as detail pages, and animates the change
 * between the two. init builds a list entry and a detail page for each character, fills both
 * through PlayerPanel and then listens to the weapon and roster managers. Button releases only ask
 * the roster manager or the menu to act; the cards follow through the listeners.
 * showChangeToOtherLayer and showChangeBackTo move between list and details, and showListAtOnce
 * sets the list state without movement.
 */
#include "pages/PlayersLayer.h"

#include <string>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Sprite.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/ParamMgr.h"
#include "data/TeamRosterMgr.h"
#include "data/WeaponMgr.h"
#include "fight/Role.h"
#include "figures/GameArmtr.h"
#include "ground/GameMenu.h"
#include "pages/PlayerPanel.h"
#include "scenes/NewWorldStoneDrop.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/ScrollView.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/PageGround.h"
#include "widgets/QxPageView.h"
#include "widgets/ScreenAnchors.h"

using namespace tessel;

// Two columns, 315 apart, with rows 300 apart. Entry 0 is the fixed point of the flight to the
// details: the others fly away from it.
const std::array<Vec2, PlayersLayer::kCharacters> PlayersLayer::kListPositions = {
    Vec2(165, 910), Vec2(480, 910), Vec2(165, 610), Vec2(480, 610), Vec2(165, 310)};
// Equals kBoxStart + (300, 185), the end of the box's path in showChangeToOtherLayer; the detail
// cards hold their boxes here, so the swap shows no jump.
const Vec2 PlayersLayer::kBoxRaised(298, -45);
const Vec2 PlayersLayer::kBoxResting(-1, -230);
// The way back from kBoxRaised by (-300, -185) ends exactly here, one unit left of kBoxResting.
const Vec2 PlayersLayer::kBoxStart(-2, -230);
const Vec2 PlayersLayer::kArmatureOffset(-80, -110);

namespace {

constexpr float kListWidth = 640.0f;
// The list starts above the menu's tab bar (its raised highlight included), so that no card scrolls
// under the bar; its top stays 50 under the view's top.
constexpr float kListBottom = 110.0f;
// Distances from the fixed entry are multiplied by this: entry 1 lies 315 right of entry 0 and so
// flies 1260, past the 640 wide list.
constexpr float kFlyOut = 4.0f;
constexpr float kRise = 100.0f;

std::string cardFile(int character) {
    return tessel::joinText("lyt/player_", character, ".lyt");
}

std::string buyFile(int character) {
    return tessel::joinText("lyt/player_", character, "_buy.lyt");
}

int indexOf(Ref* sender) {
    auto* node = dynamic_cast<Node*>(sender);
    return node ? node->getTag() : -1;
}

} // namespace

PlayersLayer* PlayersLayer::create() {
    auto* layer = new (std::nothrow) PlayersLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool PlayersLayer::init() {
    if (!ui::Layout::init()) {
        return false;
    }
    const float top = ScreenAnchors::top().y;
    const Vec2 rightTop = ScreenAnchors::rightTop();
    // An opaque ground over the whole view: neither the map nor the menu's columns show between the
    // cards, nor above the weapon and skill pages, which lie over it.
    if (ui::ImageView* ground = PageGround::create()) {
        addChildWithZ(ground, -1);
    }
    _details = qxui::QxPageView::create();
    _details->setContentSize(Size(rightTop.x, rightTop.y));
    _details->setTouchEnabled(false);
    _details->setVisible(false);
    _details->setPagingEnabled(false);
    _details->setCustomScrollThreshold(150.0f);
    addChildWithZ(_details, 1);
    _list = ui::ScrollView::create();
    _list->setDirection(ui::ScrollView::Direction::VERTICAL);
    _list->setPositionXY(0.0f, kListBottom);
    _list->setContentSize(Size(kListWidth, top - 50.0f - kListBottom));
    _list->setInnerContainerSize(Size(kListWidth, kInnerHeight));
    _list->setClippingEnabled(true);
    addChildWithZ(_list, 0);

    TeamRosterMgr* roster = TeamRosterMgr::getInstance();
    // Read once: the fifth character's state is a read of the save store.
    std::array<int, kCharacters> states{};
    for (int i = 0; i < kCharacters; ++i) {
        states[i] = roster->getRoleState(i);
    }
    // Every detail card stands where the first list card rests, raised: that place is known once the
    // first entry is in the list.
    Vec2 firstWorld;
    for (int i = 0; i < kCharacters; ++i) {
        const bool locked = states[i] == TeamRosterMgr::kNotOwned;
        buildEntry(i, locked);
        if (i == 0) {
            firstWorld = convertToNodeSpace(_entries[i]->convertToWorldSpaceAR(Vec2::ZERO));
        }
        buildDetailPage(i, locked, firstWorld + Vec2(0.0f, kRise));
    }
    // Cards are placed and filled before the listeners are added, so a listener call finds every
    // card built.
    showListAtOnce();
    updateAllPlayerInfo();
    // The managers key their listeners by the owner's name: it comes first.
    setName("playerlayer");
    _weaponListener =
        WeaponMgr::getInstance()->addListener(this, [this](int character, int weaponId, int change) {
            onWeaponChanged(character, weaponId, change);
        });
    _rosterListener =
        roster->addListener(this, [this](int character, int change) { onRosterChanged(character, change); });
    for (int i = 0; i < kCharacters; ++i) {
        showRoleState(i, states[i]);
    }
    return true;
}

// The entry node carries the card, the figure and, for a locked character, the buy card, so one
// move or hide acts on all of them. The list must exist already.
void PlayersLayer::buildEntry(int i, bool locked) {
    _entries[i] = Node::create();
    _listCards[i] = createLayoutNode(cardFile(i));
    if (!_listCards[i]) {
        // An empty node stands in for a missing layout, because later code such as showRoleState
        // uses the card without a null test.
        _listCards[i] = Node::create();
    }
    _entries[i]->addChild(_listCards[i]);
    _entries[i]->setPositionVec(kListPositions[i]);
    _list->addChild(_entries[i]);
    _entryBoxes[i] = findLayoutNode(_listCards[i], "wenpon_node");
    _roleButtons[i] = findLayoutChild<ui::Button>(_listCards[i], "equipbtn");
    if (_roleButtons[i]) {
        _roleButtons[i]->setTag(i);
        _roleButtons[i]->addTouchEventListener(
            [this](Ref* sender, ui::Widget::TouchEventType type) { onRoleButton(sender, type); });
    }
    _listArmatures[i] = makeArmature(i, _entries[i], _listCards[i]->getPosition());
    if (locked) {
        _listBuy[i] = makeBuyCard(i, _entries[i]);
        // The normal card is built and hidden even when locked; unlocking then only swaps which
        // card is visible.
        _listCards[i]->setVisible(false);
    }
}

// Pages are added in character order, so a page's index is its character number. All cards stand
// at the same point, kRise above list card 0, where that card ends its own rise.
void PlayersLayer::buildDetailPage(int i, bool locked, const Vec2& at) {
    const Vec2 rightTop = ScreenAnchors::rightTop();
    ui::Layout* page = ui::Layout::create();
    page->setContentSize(Size(rightTop.x, rightTop.y));
    _detailCards[i] = createLayoutNode(cardFile(i));
    if (!_detailCards[i]) {
        _detailCards[i] = Node::create();
    }
    if (Node* box = findLayoutNode(_detailCards[i], "wenpon_node")) {
        box->setPositionVec(kBoxRaised);
    }
    _detailCards[i]->setPositionVec(at);
    page->addChild(_detailCards[i]);
    _details->addPage(page);
    if (Node* button = findLayoutNode(_detailCards[i], "equipbtn")) {
        button->setVisible(false);
    }
    _detailArmatures[i] = makeArmature(i, page, at);
    if (locked) {
        _detailBuy[i] = makeBuyCard(i, page);
        if (_detailBuy[i]) {
            _detailBuy[i]->setPositionVec(at);
        }
        _detailCards[i]->setVisible(false);
    }
}

// Null when the character has no resource record or the armature cannot be made; callers store the
// null and changeWeaponSkins passes over it.
GameArmtr* PlayersLayer::makeArmature(int character, Node* parent, const Vec2& card) {
    const RoleRes* res = ParamMgr::getInstance()->getRoleRes(character);
    if (!res) {
        return nullptr;
    }
    GameArmtr* armature = GameArmtr::createWithRes(*res);
    if (!armature) {
        return nullptr;
    }
    armature->setPositionVec(card + kArmatureOffset);
    parent->addChildWithZ(armature, 2);
    armature->playAnimation(ANI_STAND, -1, -1);
    return armature;
}

Node* PlayersLayer::makeBuyCard(int character, Node* parent) {
    Node* card = createLayoutNode(buyFile(character));
    if (!card) {
        return nullptr;
    }
    if (auto* buy = findLayoutChild<ui::Button>(card, "equipbtn")) {
        buy->setTag(character);
        buy->addTouchEventListener(
            [this](Ref* sender, ui::Widget::TouchEventType type) { onBuyButton(sender, type); });
    }
    parent->addChild(card);
    return card;
}

void PlayersLayer::updateAllPlayerInfo() {
    for (int i = 0; i < kCharacters; ++i) {
        updatePlayerInfo(i);
    }
    NewWorldStoneDrop* stones = NewWorldStoneDrop::getInstance();
    // Drops 3 to 6 pair with characters 0 to 3, as in onWeaponChanged, but are tried with false
    // here; showReward comes once, after all four tries.
    for (int i = 0; i < 4; ++i) {
        stones->tryDrop(3 + i, false);
    }
    stones->showReward();
}

// Puts the cards back to the equipped weapon, replacing any weapon that showWeaponInfo was last
// given.
void PlayersLayer::updatePlayerInfo(int character) {
    if (!valid(character)) {
        return;
    }
    showWeaponInfo(character, PlayerPanel::equippedWeaponId(character));
}

// Equips and saves nothing, so it can preview a weapon. List card and detail card are written
// alike and agree when one takes the other's place.
void PlayersLayer::showWeaponInfo(int character, int weaponId) {
    if (!valid(character)) {
        log("character page: no character %d", character);
        return;
    }
    changeWeaponSkins(character, weaponId);
    for (Node* card : {_listCards[character], _detailCards[character]}) {
        if (card) {
            PlayerPanel::fillForWeapon(card, character, weaponId);
        }
    }
}

void PlayersLayer::changeWeaponSkins(int character, int weaponId) {
    if (!valid(character)) {
        return;
    }
    for (GameArmtr* armature : {_listArmatures[character], _detailArmatures[character]}) {
        if (armature) {
            changeWeaponSkin(armature, character, weaponId);
        }
    }
}

void PlayersLayer::updateRoleButton(int character) {
    if (valid(character)) {
        showRoleState(character, TeamRosterMgr::getInstance()->getRoleState(character));
    }
}

// A character not owned shows its buy card, and the button is left alone. The opposite swap is
// made in onRosterChanged on kUnlocked. Callers check the character first, as it is used as an
// index untested.
void PlayersLayer::showRoleState(int character, int state) {
    if (state == TeamRosterMgr::kNotOwned) {
        _listCards[character]->setVisible(false);
        if (_listBuy[character]) {
            _listBuy[character]->setVisible(true);
        }
        return;
    }
    ui::Button* button = _roleButtons[character];
    if (!button) {
        return;
    }
    const bool inTeam = state == TeamRosterMgr::kInTeam;
    button->loadTextures(inTeam ? "main_player_off_0.png" : "main_playeron_0.png",
                         inTeam ? "main_player_off_1.png" : "main_playeron_1.png", "",
                         ui::Widget::TextureResType::PLIST);
    if (auto* des = findLayoutChild<Sprite>(button, "des")) {
        des->setSpriteFrame(inTeam ? "main_text_ljxx.png" : "main_text_ljcz.png");
    }
}

void PlayersLayer::onRoleButton(Ref* sender, ui::Widget::TouchEventType type) {
    if (type != ui::Widget::TouchEventType::ENDED) {
        return;
    }
    const int character = indexOf(sender);
    if (valid(character)) {
        TeamRosterMgr::getInstance()->toggleRole(character);
    }
}

void PlayersLayer::onBuyButton(Ref* sender, ui::Widget::TouchEventType type) {
    // Of the buy buttons only that of kUnlockableRole leads on, since the purchase opened below is
    // for one fixed goods id.
    if (type != ui::Widget::TouchEventType::ENDED || indexOf(sender) != TeamRosterMgr::kUnlockableRole) {
        return;
    }
    GameMenu* menu = GameMenu::current();
    if (!menu) {
        log("character page: no main menu to open the purchase of %s on", kFifthGoods);
        return;
    }
    menu->showPurchase(kFifthGoods, true);
}

// The new id and the change kind are not used: the equipped weapon is read afresh, so a preview on
// the card gives way to it.
void PlayersLayer::onWeaponChanged(int character, int, int) {
    if (!valid(character)) {
        return;
    }
    updatePlayerInfo(character);
    if (character < 4) {
        NewWorldStoneDrop::getInstance()->tryDrop(3 + character, true);
    }
}

void PlayersLayer::onRosterChanged(int character, int change) {
    if (!valid(character)) {
        return;
    }
    updateRoleButton(character);
    // Refreshed on each roster change, so it stands before the return for changes other than an
    // unlock.
    if (GameMenu* menu = GameMenu::current()) {
        menu->updateTeamAttr();
    }
    if (change != TeamRosterMgr::kUnlocked) {
        return;
    }
    if (_listBuy[character]) {
        _listBuy[character]->setVisible(false);
        _listCards[character]->setVisible(true);
    }
    if (_detailBuy[character]) {
        _detailBuy[character]->setVisible(false);
        _detailCards[character]->setVisible(true);
    }
    updatePlayerInfo(character);
}

// Changes from list to details in d seconds, or at once when d is 0 or less; both ways end with
// the entries hidden and page 0 visible.
void PlayersLayer::showChangeToOtherLayer(float d) {
    // The detail cards stand at a fixed place worked out in init, so the list has to be at its
    // top, and stay there, for entry 0 to meet them.
    _list->jumpToTop();
    _list->setTouchEnabled(false);
    const Vec2 p0 = kListPositions[0];
    for (int i = 1; i < kCharacters; ++i) {
        Node* entry = _entries[i];
        const Vec2 away = (kListPositions[i] - p0) * kFlyOut;
        entry->stopAllActions();
        if (d <= 0.0f) {
            entry->setPositionVec(entry->getPosition() + away);
            entry->setVisible(false);
        } else {
            entry->runAction(Sequence::create(MoveBy::create(d, away), Hide::create()));
        }
    }
    Node* first = _entries[0];
    first->stopAllActions();
    first->setPositionVec(p0);
    const auto showDetails = [this] {
        _details->setCurPageIndex(0);
        _details->setVisible(true);
    };
    if (Node* box = _entryBoxes[0]) {
        box->stopAllActions();
        box->setPositionVec(kBoxStart);
        if (d <= 0.0f) {
            box->setPositionVec(kBoxStart + Vec2(300.0f, 185.0f));
        } else {
            // Right in the first half, up in the second: with d = 0.4 each leg takes 0.2, and the
            // end is (298, -45), kBoxRaised.
            box->runAction(
                Sequence::create(EaseSineOut::create(MoveBy::create(d / 2.0f, Vec2(300.0f, 0.0f))),
                                 EaseSineIn::create(MoveBy::create(d / 2.0f, Vec2(0.0f, 185.0f)))));
        }
    }
    if (d <= 0.0f) {
        first->setPositionVec(p0 + Vec2(0.0f, kRise));
        first->setVisible(false);
        showDetails();
        return;
    }
    // The rise takes half of d and the wait the other half, so the box's second leg is done when
    // the card hides and the details appear in its place.
    first->runAction(Sequence::create(MoveTo::create(d / 2.0f, p0 + Vec2(0.0f, kRise)),
                                      DelayTime::create(d / 2.0f), Hide::create(),
                                      CallFunc::create(showDetails)));
}

// Plays the change in reverse for character a, whose entry is the fixed point here instead of
// entry 0. An invalid number falls back to 0.
void PlayersLayer::showChangeBackTo(float d, int a) {
    if (!valid(a)) {
        a = 0;
    }
    const Vec2 pa = kListPositions[a];
    if (Node* box = _entryBoxes[a]) {
        box->stopAllActions();
        box->setPositionVec(kBoxRaised);
        // Down first and then left, the forward path backwards, ending at kBoxStart.
        box->runAction(Sequence::create(EaseSineOut::create(MoveBy::create(d / 2.0f, Vec2(0.0f, -185.0f))),
                                        MoveBy::create(d / 2.0f, Vec2(-300.0f, 0.0f))));
    }
    for (int i = 0; i < kCharacters; ++i) {
        Node* entry = _entries[i];
        entry->stopAllActions();
        if (i == a) {
            entry->setPositionVec(pa + Vec2(0.0f, kRise));
        } else {
            if (_entryBoxes[i]) {
                _entryBoxes[i]->setPositionVec(kBoxResting);
            }
            // For a = 1, entry 0 starts at x = 480 - 315 * 4 = -780 and moves in to 165.
            entry->setPositionVec(pa + (kListPositions[i] - pa) * kFlyOut);
        }
        // Entries hidden by the way out stay so for half of d, then appear and reach their places
        // together at d.
        entry->runAction(Sequence::create(DelayTime::create(d / 2.0f), Show::create(),
                                          MoveTo::create(d / 2.0f, kListPositions[i])));
    }
    _details->setVisible(false);
    _details->setCurPageIndex(0);
    // Touch returns only after the time of the last move, so the list is not scrolled under moving
    // entries.
    runAction(
        Sequence::create(DelayTime::create(d), CallFunc::create([this] { _list->setTouchEnabled(true); })));
}

// Stops the flights of entries and boxes and sets their end state directly, wherever they were
// left.
void PlayersLayer::showListAtOnce() {
    for (int i = 0; i < kCharacters; ++i) {
        _entries[i]->stopAllActions();
        _entries[i]->setPositionVec(kListPositions[i]);
        _entries[i]->setVisible(true);
        if (_entryBoxes[i]) {
            _entryBoxes[i]->stopAllActions();
            _entryBoxes[i]->setPositionVec(kBoxStart);
        }
    }
    _details->setVisible(false);
    _details->setCurPageIndex(0);
    _list->setTouchEnabled(true);
}
