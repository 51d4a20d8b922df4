/*
 * Shows one character's weapons as two rows of slots and lets the player inspect, equip, compose
 * or upgrade them. initWithIdx builds the nodes once, and updateSlot and updateActionButton later
 * adjust them to the current parts, levels and ownership. A touch goes through hitTestSlot to
 * touchBegan, which fills in the details and stores _selected, the slot both buttons then act on.
 * Equipping and obtaining go to WeaponMgr, and its reports come back through onWeaponChanged,
 * where check mark, icon and character display follow. onEnter has to run before touches are
 * tested, because it computes the rows' screen heights.
 */
#include "pages/EquipLayer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Sprite.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "fight/Player.h"
#include "ground/GameMenu.h"
#include "ground/PlatformBridge.h"
#include "guide/GameGuideLayer.h"
#include "pages/PlayersLayer.h"
#include "ui/Button.h"
#include "ui/LoadingBar.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "widgets/GameButton.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"

using namespace tessel;

namespace {

constexpr int kSpriteFrames = 1;
constexpr const char* kEffectFile = "effect/wuqishengji.ExportJson";
constexpr const char* kEffectName = "wuqishengji";
// How long playCompose leaves the effect in the scene; an animation that runs longer would be cut
// off.
constexpr float kEffectSeconds = 2.0f;

// Builds the numbered names of frames and nodes: stem "wup_itembg_", number 2 and tail ".png" give
// "wup_itembg_2.png".
std::string numbered(const char* stem, int n, const char* tail = "") {
    return stem + std::to_string(n) + tail;
}

std::string partsText(int parts, int need) {
    return std::to_string(parts) + "/" + std::to_string(need);
}

} // namespace

// Finds the character page among the direct children of the menu's page container, or returns null
// if there is no menu, container or such page. It is searched anew on each use, so no pointer to a
// page that has since gone is kept.
PlayersLayer* EquipLayer::characterPage() {
    GameMenu* menu = GameMenu::current();
    Node* container = menu ? menu->getPageContainer() : nullptr;
    if (!container) {
        return nullptr;
    }
    for (Node* child : container->getChildren()) {
        if (auto* page = dynamic_cast<PlayersLayer*>(child)) {
            return page;
        }
    }
    return nullptr;
}

// Returns null if initWithIdx refuses the character or the layout fails to load; the half-built
// layer is deleted, which runs the destructor on whatever was set up so far.
EquipLayer* EquipLayer::create(int character) {
    auto* layer = new (std::nothrow) EquipLayer();
    if (layer && layer->initWithIdx(character)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

EquipLayer::~EquipLayer() {
    // Only this page's own tutorial listener goes; other screens keep theirs.
    if (_guideListener) {
        _eventDispatcher->removeEventListener(_guideListener);
    }
    if (_dialog) {
        // The page holds a reference of its own to the dialog. It is given back only after the
        // dialog has left its parent, so the pointer is still valid for that call.
        _dialog->removeFromParent();
        _dialog->release();
    }
}

// Builds the page from the layout up. The order matters: the equip node's position places the
// action button and the cost display, and _costNode must exist before updateActionButton, which
// uses it without a null check.
bool EquipLayer::initWithIdx(int character) {
    if (!Layer::init() || character < 0 || character >= WeaponMgr::kRoles) {
        log("weapon page: no page for character %d", character);
        return false;
    }
    _character = character;
    // Only the first character's page takes part in the tutorial, so only it listens for the
    // guide's end.
    if (character == 0) {
        _guideListener =
            _eventDispatcher->addCustomEventListener("guide_end", [this](EventCustom*) { onGuideEnd(); });
    }
    // The weapon manager keys its listeners by this name: it comes first.
    setName(numbered("weaponlayer_", character));
    _root = createLayoutNode("lyt/layer_0.lyt");
    if (!_root) {
        return false;
    }
    addChild(_root);
    buildMarker();
    const Vec2 equipAt = buildEquipNode();
    buildActionButton(equipAt);
    buildSlots();
    clearDetails();
    buildCostNode(equipAt);
    _weaponListener = WeaponMgr::getInstance()->addListener(
        this, [this](int role, int weapon, int change) { onWeaponChanged(role, weapon, change); });
    // The builders put in placeholder counts and bar fills; this pass replaces them with the
    // player's real numbers.
    for (int s = 0; s < kSlots; ++s) {
        updateSlot(s);
    }
    updateActionButton();
    return true;
}

void EquipLayer::buildMarker() {
    _marker = Sprite::createWithSpriteFrameName("wup_icon_select.png");
    if (_marker) {
        _marker->setVisible(false);
        _root->addChildWithZ(_marker, 10);
    }
}

// Hides the equip button until a fitting weapon is selected and returns its place, which the
// action button and cost display are aligned to. Without that node in the layout the place is the
// origin.
Vec2 EquipLayer::buildEquipNode() {
    _equipNode = findLayoutNode(_root, "btn_node");
    if (_equipNode) {
        _equipNode->setVisible(false);
        if (auto* ok = findLayoutChild<ui::Button>(_equipNode, "btn_ok")) {
            ok->addTouchEventListener(
                [this](Ref* sender, ui::Widget::TouchEventType type) { onEquipButton(sender, type); });
        }
    }
    return _equipNode ? _equipNode->getPosition() : Vec2::ZERO;
}

// One button serves both composing and upgrading. Its arrow and caption are separate sprites, so
// updateActionButton switches the meaning by changing their frames.
void EquipLayer::buildActionButton(const Vec2& equipAt) {
    _actionButton = GameButton::create("com_ok_bg.png", "", "", kSpriteFrames);
    if (_actionButton) {
        _actionButton->setPositionVec(equipAt);
        _root->addChildWithZ(_actionButton, 2);
        _actionButton->addTouchEventListener(
            [this](Ref* sender, ui::Widget::TouchEventType type) { onActionButton(sender, type); });
        const Size size = _actionButton->getContentSize();
        _arrow = Sprite::createWithSpriteFrameName("wup_jiantou_down.png");
        if (_arrow) {
            _arrow->setPositionXY(size.width / 2.0f, size.height / 2.0f + 10.0f);
            _actionButton->addChild(_arrow);
            // The two moves cancel each other out, so the arrow bobs by 10 points in a one-second
            // cycle without drifting away.
            _arrow->runAction(RepeatForever::create(Sequence::create(
                MoveBy::create(0.5f, Vec2(0.0f, 10.0f)), MoveBy::create(0.5f, Vec2(0.0f, -10.0f)))));
        }
        _caption = Sprite::createWithSpriteFrameName("wup_text_hc.png");
        if (_caption) {
            _caption->setPositionXY(size.width / 2.0f, size.height / 2.0f - 17.0f);
            _actionButton->addChild(_caption);
        }
    }
}

// The layout places only the first slot of each row; the others follow at steps of kSlotWidth. If
// a node is missing, the rows start at (64, 435) and (64, 307).
void EquipLayer::buildSlots() {
    Node* first = findLayoutNode(_root, "btn_0");
    Node* second = findLayoutNode(_root, "btn_5");
    const Vec2 rows[2] = {first ? first->getPosition() : Vec2(64, 435),
                          second ? second->getPosition() : Vec2(64, 307)};
    for (int s = 0; s < kSlots; ++s) {
        const Vec2 base = rows[s / kPerRow];
        buildSlot(s, Vec2(base.x + static_cast<float>(s % kPerRow) * kSlotWidth, base.y));
    }
}

// Creates everything a slot can ever show, stacked by z order; updateSlot later only switches
// parts of it on and off. The bar must be built before the level, since the level hangs on the
// bar's node.
void EquipLayer::buildSlot(int s, const Vec2& at) {
    _slotPositions[s] = at;
    if (Sprite* back = Sprite::createWithSpriteFrameName(
            numbered("wup_itembg_", WeaponMgr::getWeaponGrade(s), ".png"))) {
        back->setPositionVec(at);
        _root->addChildWithZ(back, 1);
    }
    buildPartsBar(s, at);
    buildLevel(s, at);
    ItemInfo info;
    if (ParamMgr::getInstance()->getItemInfo(weaponId(s), info)) {
        _icons[s] = Sprite::createWithSpriteFrameName(info.icon);
        if (_icons[s]) {
            _icons[s]->setPositionVec(at);
            _root->addChildWithZ(_icons[s], 2);
        } else {
            log("weapon page: no picture %s for weapon %d", info.icon.c_str(), weaponId(s));
        }
    }
    // The level plate starts hidden for a weapon not yet owned; updateSlot shows it once the
    // weapon is.
    if (!WeaponMgr::getInstance()->isWeaponOwned(weaponId(s))) {
        _levelNodes[s]->setVisible(false);
    }
    _partMarkers[s] = Sprite::createWithSpriteFrameName("store_spicon.png");
    if (_partMarkers[s]) {
        _partMarkers[s]->setPositionVec(at + Vec2(-35.0f, 36.0f));
        _partMarkers[s]->setName(numbered("parts_sprite_", s));
        _root->addChildWithZ(_partMarkers[s], 8);
    }
    if (WeaponMgr::getInstance()->isWeaponEquipped(_character, weaponId(s))) {
        putCheckMark(s);
    }
}

// Back, bar and count share one node, so hiding that node hides them together, and the level plate
// with them.
void EquipLayer::buildPartsBar(int s, const Vec2& at) {
    _barNodes[s] = Node::create();
    _root->addChildWithZ(_barNodes[s], 3);
    const Vec2 barAt = at + Vec2(0.0f, -37.0f);
    if (Sprite* barBack = Sprite::createWithSpriteFrameName("wup_bar_bg.png")) {
        barBack->setPositionVec(barAt);
        _barNodes[s]->addChildWithZ(barBack, 3);
    }
    _partsBars[s] = ui::LoadingBar::create("wup_bar_0.png", ui::Widget::TextureResType::PLIST, 50.0f);
    if (_partsBars[s]) {
        _partsBars[s]->setPositionVec(barAt);
        _barNodes[s]->addChildWithZ(_partsBars[s], 4);
    }
    _partsLabels[s] = ui::Text::create("30/60", "", 14.0f);
    if (_partsLabels[s]) {
        _partsLabels[s]->setPositionVec(barAt);
        _barNodes[s]->addChildWithZ(_partsLabels[s], 5);
    }
}

void EquipLayer::buildLevel(int s, const Vec2& at) {
    _levelNodes[s] = Node::create();
    // The level's plate over the slot's top edge, inside the slot's column (the first slot's level
    // stays on the page, the next page's does not show at its edge) and left of the red point.
    _levelNodes[s]->setPositionVec(at + Vec2(8.0f, 40.0f));
    _barNodes[s]->addChildWithZ(_levelNodes[s], 6);
    if (Sprite* lv = Sprite::createWithSpriteFrameName("wup_text_lv.png")) {
        lv->setPositionX(-20.0f);
        _levelNodes[s]->addChild(lv);
    }
    const int number = weaponNumber(s);
    if (auto* level =
            ui::TextAtlas::create(std::to_string(UserData::getInstance()->current().weaponLv[number]),
                                  "fonts/font_wuplv.png", 13, 18, ".")) {
        // Anchored at its left edge, the number grows to the right when it gains a digit and does
        // not run into the sprite before it.
        level->setAnchorPoint(Vec2(0.0f, 0.5f));
        level->setPositionX(-5.0f);
        // updateSlot finds the number again by this name.
        level->setName("lablv");
        _levelNodes[s]->addChild(level);
    }
}

// Looks up the bonus rows and hides them, since no weapon is selected yet. The stored pointers may
// be null if the layout lacks a row, and later uses check for that.
void EquipLayer::clearDetails() {
    for (int k = 0; k < 3; ++k) {
        _bonusNodes[k] = findLayoutNode(_root, numbered("attacknode_", k));
        if (_bonusNodes[k]) {
            _bonusNodes[k]->setVisible(false);
        }
    }
    for (const char* name : {"text_des", "text_title"}) {
        if (auto* text = findLayoutChild<ui::Text>(_root, name)) {
            text->setString("");
        }
    }
}

// Price display 75 points above the button. The amount is a placeholder; updateActionButton finds
// the text by its name and writes the real price.
void EquipLayer::buildCostNode(const Vec2& equipAt) {
    _costNode = Node::create();
    _costNode->setPositionVec(equipAt + Vec2(-40.0f, 75.0f));
    _root->addChild(_costNode);
    if (Sprite* back = Sprite::createWithSpriteFrameName("com_wup_goldbg.png")) {
        _costNode->addChild(back);
    }
    if (Sprite* caption = Sprite::createWithSpriteFrameName("wup_text_hf.png")) {
        caption->setPositionX(-50.0f);
        _costNode->addChild(caption);
    }
    if (auto* gold = ui::Text::create("1000", "", 24.0f)) {
        gold->setName("goldnum");
        _costNode->addChild(gold);
    }
    if (Sprite* bag = Sprite::createWithSpriteFrameName("com_goldbag.png")) {
        bag->setPositionX(50.0f);
        bag->setScale(0.5f);
        _costNode->addChild(bag);
    }
}

// Weapon ids run on from one character to the next. onWeaponChanged does the reverse by
// subtracting the first id and character * kSlots.
int EquipLayer::weaponId(int slot) const {
    return WeaponMgr::kFirstWeaponId + weaponNumber(slot);
}

// Finds the upgrade row for a weapon's current level, or null for a bad number or a grade without
// rows. The pointer leads into ParamMgr's table, so the caller must not free it.
const WeaponUpgrade* EquipLayer::upgradeRowOf(int number) {
    if (number < 0 || number >= WeaponMgr::kWeapons) {
        log("weapon page: no weapon number %d", number);
        return nullptr;
    }
    // The grade depends on the slot alone, so the same slot has the same grade for every
    // character.
    const int grade = WeaponMgr::getWeaponGrade(number % kSlots);
    const auto& rows = ParamMgr::getInstance()->weaponUpgrades()[grade];
    if (rows.empty()) {
        log("weapon page: the upgrade table has no rows of grade %d", grade);
        return nullptr;
    }
    const int level = UserData::getInstance()->current().weaponLv[number];
    // A level beyond the table reads the last row: with 10 rows, level 12 gives row 9. A negative
    // level reads row 0.
    const int row = std::clamp(level, 0, static_cast<int>(rows.size()) - 1);
    return &rows[row];
}

// Number of parts held, never negative: a bad weapon number or a negative saved count reads as 0,
// which keeps labels and comparisons sensible.
int EquipLayer::partsOf(int number) {
    if (number < 0 || number >= WeaponMgr::kWeapons) {
        return 0;
    }
    const int parts = UserData::getInstance()->current().weaponPartsNum[number];
    if (parts < 0) {
        log("weapon page: weapon number %d has %d parts; read as 0", number, parts);
        return 0;
    }
    return parts;
}

// Index of the first step the rate reaches, so the steps must run from high to low. With steps of
// 0.8, 0.5 and 0.2, say, a rate of 0.6 gives index 1, and a rate below them all gives the last
// index. Rates above 1 count as 1.
int EquipLayer::chanceWordIndex(float rate) {
    const float capped = std::min(rate, 1.0f);
    for (size_t j = 0; j < kChanceSteps.size(); ++j) {
        if (kChanceSteps[j] <= capped) {
            return static_cast<int>(j);
        }
    }
    return static_cast<int>(kChanceSteps.size()) - 1;
}

// Fill of the parts bar in percent. A need of 0 or less counts as full, which also avoids the
// division by zero. More parts than needed go past 100: 15 of 10 gives 150.
float EquipLayer::partsPercent(int parts, int need) {
    if (need <= 0) {
        return 100.0f;
    }
    return static_cast<float>(parts) / static_cast<float>(need) * 100.0f;
}

// Computes the lower screen edge of each slot row for hitTestSlot. With a top of 960 and the root
// at height 0, the upper row starts at 480 - 350 + 435 - 63 = 502 and the lower at 374. The 435
// and 307 match the fallback heights in buildSlots, so a changed layout needs both places
// adjusted.
void EquipLayer::onEnter() {
    Layer::onEnter();
    const float top = ScreenAnchors::top().y;
    const Vec2 root = _root->getPosition();
    _rowOrigins[0] = top / 2.0f - 350.0f + 435.0f + root.y - 63.0f;
    _rowOrigins[1] = top / 2.0f - 350.0f + 307.0f + root.y - 63.0f;
}

// Translates a screen point into a slot or -1. The column comes from the width alone, then the
// lower row is tried before the upper, with both edges of a row included. The horizontal check
// keeps the column within 0 to kPerRow - 1.
int EquipLayer::hitTestSlot(const Vec2& world) const {
    if (world.x < 0.0f || world.x >= kSlotWidth * kPerRow) {
        return -1;
    }
    const int column = static_cast<int>(std::floor(world.x / kSlotWidth));
    if (world.y >= _rowOrigins[1] && world.y <= _rowOrigins[1] + kSlotHeight) {
        return column + kPerRow;
    }
    if (world.y >= _rowOrigins[0] && world.y <= _rowOrigins[0] + kSlotHeight) {
        return column;
    }
    return -1;
}

bool EquipLayer::onTutorialPage() const {
    return _character == 0 && GameGuideLayer::getInstance();
}

void EquipLayer::touchBegan(const Vec2& location) {
    const int slot = hitTestSlot(location);
    if (slot < 0) {
        return;
    }
    const int number = weaponNumber(slot);
    WeaponMgr* weapons = WeaponMgr::getInstance();
    const bool owned = weapons->isWeaponOwned(weaponId(slot));
    // A weapon neither owned nor with a single part has its icon hidden in updateSlot, so its slot
    // does not react.
    if (!owned && partsOf(number) < 1) {
        return;
    }
    if (slot == 0 && onTutorialPage()) {
        GameGuideLayer::endRunningStep();
        // Half a second later, as an action of the page: it goes with the page.
        runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] {
                                       // The guide may have ended during the half second, so the
                                       // condition is tested again before the next tip.
                                       if (onTutorialPage() && _actionButton) {
                                           GameGuideLayer::tipRunningStep(
                                               1, _actionButton->convertToWorldSpace(Vec2(47, 47)));
                                       }
                                   })));
    }
    // Touching the selected slot again skips the details and only brings the action button up to
    // date.
    if (slot != _selected) {
        auto* title = findLayoutChild<ui::Text>(_root, "text_title");
        auto* level = findLayoutChild<ui::Text>(_root, "text_wenpon_lv");
        if (const EquipParam* weapon = ParamMgr::getInstance()->getEquip(weaponId(slot))) {
            if (title) {
                title->setString(weapon->name);
            }
            if (auto* description = findLayoutChild<ui::Text>(_root, "text_des")) {
                description->setString(weapon->description);
            }
        }
        if (level) {
            level->setString(tessel::joinText("LV.", UserData::getInstance()->current().weaponLv[number]));
            if (title) {
                // The level follows 10 points after the title, so the title's text has to be set
                // first for its width to be right.
                level->setPositionX(title->getPositionX() + title->getContentSize().width + 10.0f);
            }
        }
        if (auto* rare = findLayoutChild<ui::Text>(_root, "text_wenpon_rare")) {
            rare->setString(ResMgr::getInstance()->text(numbered("wenpon_lv_pos_", slot)));
        }
        if (_marker) {
            _marker->setLocalZOrder(3);
            _marker->setVisible(true);
            _marker->setPositionVec(_slotPositions[slot]);
        }
        const bool equipped = weapons->isWeaponEquipped(_character, weaponId(slot));
        if (_equipNode) {
            // Equipping is offered only for a weapon that is owned and not already in use.
            _equipNode->setVisible(owned && !equipped);
        }
        if (level) {
            level->setVisible(owned);
        }
        // The values are written before the rows become visible. Character 1 shows three bonus
        // rows, the others only the first.
        updateBonusNodes(slot);
        for (int k = 0; k < 3; ++k) {
            if (_bonusNodes[k]) {
                _bonusNodes[k]->setVisible(k == 0 || _character == 1);
            }
        }
        // Has to be set before updateActionButton runs at the end, since that reads the selection
        // from here.
        _selected = slot;
        if (PlayersLayer* players = characterPage()) {
            players->showWeaponInfo(_character, weaponId(slot));
        }
    }
    updateActionButton();
}

// Brings one slot in line with the saved data; it can be called repeatedly, as it adds no second
// red point. Numbers outside the slot range are ignored.
void EquipLayer::updateSlot(int slot) {
    if (!validSlot(slot)) {
        return;
    }
    const int number = weaponNumber(slot);
    const WeaponUpgrade* row = upgradeRowOf(number);
    // Without an upgrade row the need is 0, so the slot counts as having enough parts and its bar
    // is full.
    const int need = row ? row->partsNeeded : 0;
    const int parts = partsOf(number);
    if (_partsLabels[slot]) {
        _partsLabels[slot]->setString(partsText(parts, need));
    }
    const std::string point = numbered("point_", slot);
    const bool enough = parts >= need;
    if (_partsBars[slot]) {
        _partsBars[slot]->setPercent(partsPercent(parts, need));
        _partsBars[slot]->loadTexture(enough ? "wup_bar_1.png" : "wup_bar_0.png",
                                      ui::Widget::TextureResType::PLIST);
    }
    if (!enough) {
        // The red point is not kept in a member: its name under _root serves to find it, remove
        // it, or see that it is already there.
        _root->removeChildByName(point);
    } else if (!_root->getChildByName(point)) {
        if (Sprite* red = Sprite::createWithSpriteFrameName("box_red_bg.png")) {
            red->setName(point);
            red->setPositionVec(_slotPositions[slot] + Vec2(45.0f, 45.0f));
            red->setScale(0.7f);
            _root->addChildWithZ(red, 9);
        }
    }
    const bool owned = WeaponMgr::getInstance()->isWeaponOwned(weaponId(slot));
    auto show = [](Node* node, bool visible) {
        if (node) {
            node->setVisible(visible);
        }
    };
    // Three states: an owned weapon shows its level and no parts marker; one without any part
    // shows neither icon nor bar; one with some parts shows icon, bar and marker. The last leaves
    // the level plate alone, which buildSlot has hidden.
    if (owned) {
        show(_levelNodes[slot], true);
        show(_partMarkers[slot], false);
        show(_icons[slot], true);
        show(_barNodes[slot], true);
        if (auto* level = findLayoutChild<ui::TextAtlas>(_levelNodes[slot], "lablv")) {
            level->setString(std::to_string(UserData::getInstance()->current().weaponLv[number]));
        }
    } else if (parts < 1) {
        show(_partMarkers[slot], false);
        show(_icons[slot], false);
        show(_barNodes[slot], false);
    } else {
        show(_barNodes[slot], true);
        show(_partMarkers[slot], true);
        show(_icons[slot], true);
    }
}

// Sets the shared button for the selected weapon: upgrade if owned, compose with its price if
// enough parts are there, otherwise hidden. Gold is not considered here, so the button also shows
// when the player cannot pay; compose checks that.
void EquipLayer::updateActionButton() {
    auto hideBoth = [this] {
        if (_actionButton) {
            _actionButton->setVisible(false);
        }
        _costNode->setVisible(false);
    };
    if (!validSlot(_selected) || !_actionButton) {
        hideBoth();
        return;
    }
    const Vec2 equipAt = _equipNode ? _equipNode->getPosition() : Vec2::ZERO;
    const int number = weaponNumber(_selected);
    if (WeaponMgr::getInstance()->isWeaponOwned(weaponId(_selected))) {
        _actionButton->setVisible(true);
        // For an owned weapon the button moves 90 points left, because the equip button occupies
        // the original place.
        _actionButton->setPositionVec(equipAt + Vec2(-90.0f, 0.0f));
        if (_arrow) {
            _arrow->setSpriteFrame("wup_jiantou_up.png");
        }
        if (_caption) {
            _caption->setSpriteFrame("wup_text_sj0.png");
        }
        _costNode->setVisible(false);
        return;
    }
    const WeaponUpgrade* row = upgradeRowOf(number);
    // A missing upgrade row hides the button as well, since there is no price to show.
    if (!row || partsOf(number) < row->partsNeeded) {
        hideBoth();
        return;
    }
    _actionButton->setVisible(true);
    _actionButton->setPositionVec(equipAt);
    if (_arrow) {
        _arrow->setSpriteFrame("wup_jiantou_down.png");
    }
    if (_caption) {
        _caption->setSpriteFrame("wup_text_hc.png");
    }
    _costNode->setVisible(true);
    if (auto* gold = findLayoutChild<ui::Text>(_costNode, "goldnum")) {
        gold->setString(std::to_string(row->gold));
    }
}

// Writes the selected weapon's bonuses into the rows. Characters differ in which of the four saved
// values they use: character 3 shows the fourth one, character 1 the first three, and the others
// the first.
void EquipLayer::updateBonusNodes(int slot) {
    if (!validSlot(slot)) {
        return;
    }
    const SaveQuad& bonus = UserData::getInstance()->current().weaponAttack[weaponNumber(slot)];
    // Which bonus each row shows, per character; -1 leaves the row alone.
    int values[3] = {bonus[0], -1, -1};
    // Stays null for character 1, whose first row then keeps the picture from the layout.
    const char* icon = nullptr;
    switch (_character) {
    case 0:
        icon = "mainui_shuxinicon_3.png";
        break;
    case 1:
        values[1] = bonus[1];
        values[2] = bonus[2];
        break;
    case 3:
        values[0] = bonus[3];
        icon = "mainui_shuxinicon_10.png";
        break;
    default:
        icon = "mainui_shuxinicon_2.png";
        break;
    }
    for (int k = 0; k < 3; ++k) {
        if (!_bonusNodes[k] || (k > 0 && _character != 1)) {
            continue;
        }
        if (auto* value = findLayoutChild<ui::TextAtlas>(_bonusNodes[k], "attack_next")) {
            value->setString(std::to_string(values[k]));
        }
    }
    if (icon && _bonusNodes[0]) {
        if (auto* picture = findLayoutChild<Sprite>(_bonusNodes[0], "mainui_shuxinicon_0_24")) {
            picture->setSpriteFrame(icon);
        }
    }
}

// Equips the selected weapon if the character's level reaches its limit; otherwise a message names
// the level required. The check mark and the equip button change in onWeaponChanged, after the
// manager's report.
void EquipLayer::onEquipButton(Ref*, ui::Widget::TouchEventType type) {
    if (type != ui::Widget::TouchEventType::ENDED || !validSlot(_selected)) {
        return;
    }
    const EquipParam* weapon = ParamMgr::getInstance()->getEquip(weaponId(_selected));
    if (!weapon) {
        return;
    }
    if (UserData::getInstance()->getPlayerLv(_character) < weapon->levelLimit) {
        // Filled as text, never as a printf format: the strings table is data.
        popMessageBox(formatTextWithInt(ResMgr::getInstance()->text("lv_limit"), weapon->levelLimit));
        return;
    }
    WeaponMgr::getInstance()->equipWeapon(_character, weaponId(_selected));
}

// Ownership decides again at the moment of the press: an owned weapon opens the upgrade, any other
// is composed.
void EquipLayer::onActionButton(Ref*, ui::Widget::TouchEventType type) {
    if (type != ui::Widget::TouchEventType::ENDED || !validSlot(_selected)) {
        return;
    }
    if (WeaponMgr::getInstance()->isWeaponOwned(weaponId(_selected))) {
        if (onTutorialPage()) {
            GameGuideLayer::endRunningStep();
        }
        showUpdataWeapon();
        return;
    }
    compose();
}

// Turns parts and gold into the selected weapon. Both are checked before anything is taken, so a
// refusal changes nothing. With 12 parts and a need of 10, 2 remain.
void EquipLayer::compose() {
    const int number = weaponNumber(_selected);
    const WeaponUpgrade* row = upgradeRowOf(number);
    UserData* data = UserData::getInstance();
    if (!row || partsOf(number) < row->partsNeeded) {
        return;
    }
    if (data->getGold() < row->gold) {
        popMessageBox(ResMgr::getInstance()->text("no_gold"));
        return;
    }
    // The price and the weapon go into one save, so that no stop between them loses either.
    data->current().weaponPartsNum[number] = partsOf(number) - row->partsNeeded;
    data->addGold(-row->gold);
    data->addItem(tessel::joinText("itemid_good_weapon_", weaponId(_selected)), 1, true);
    WeaponMgr::getInstance()->obtainWeapon(weaponId(_selected));
    for (int s = 0; s < kSlots; ++s) {
        updateSlot(s);
    }
    playCompose(_root, _slotPositions[_selected]);
    updateActionButton();
    if (_equipNode) {
        // The selected weapon has just become owned without being equipped. touchBegan sets this
        // button only when the selection changes, so it is shown here.
        _equipNode->setVisible(true);
    }
}

// Plays the effect above the page's other nodes and lets it remove itself afterwards. If the
// effect cannot be loaded, this is only logged; the weapon has already been granted by then.
void EquipLayer::playCompose(Node* parent, const Vec2& at) {
    if (!mosaic::ArmatureDataManager::getInstance()->addArmatureFileInfo(kEffectFile)) {
        log("weapon page: no effect %s", kEffectFile);
        return;
    }
    mosaic::Armature* effect = mosaic::Armature::create(kEffectName);
    if (!effect) {
        log("weapon page: no armature %s in %s", kEffectName, kEffectFile);
        return;
    }
    effect->setName(kEffectName);
    effect->setPositionVec(at);
    parent->addChildWithZ(effect, 20);
    effect->getAnimation()->play("hecheng");
    effect->runAction(Sequence::create(DelayTime::create(kEffectSeconds), RemoveSelf::create(true)));
}

// Keeps a single check mark on the page: the old one goes before the new one is made. The pointer
// is cleared in between along with the sprite.
void EquipLayer::putCheckMark(int slot) {
    if (_checkMark) {
        _checkMark->removeFromParent();
        _checkMark = nullptr;
    }
    _checkMark = Sprite::createWithSpriteFrameName("skill_gou.png");
    if (_checkMark) {
        // On the slot's right side, between the level above and the parts bar below: the corner
        // under it would cover the bar's count.
        _checkMark->setPositionVec(_slotPositions[slot] + Vec2(35.0f, 0.0f));
        _root->addChildWithZ(_checkMark, 7);
    }
}

void EquipLayer::onWeaponChanged(int character, int weapon, int change) {
    // A weapon belonging to another character is dropped here, since each page handles only its
    // own range of ids.
    const int slot = weapon - WeaponMgr::kFirstWeaponId - character * kSlots;
    if (character != _character || !validSlot(slot)) {
        return;
    }
    switch (change) {
    case WeaponMgr::kEquipped:
        putCheckMark(slot);
        if (_equipNode) {
            _equipNode->setVisible(false);
        }
        if (PlayersLayer* players = characterPage()) {
            players->changeWeaponSkins(_character, weapon);
        }
        if (Player* party = Player::getInstance()) {
            party->setRoleWeapon(_character, weapon);
        }
        break;
    // The mark is removed whichever slot is named, so an unequip has to be reported before the
    // equip that replaces it, or the new mark would go.
    case WeaponMgr::kUnequipped:
        if (_checkMark) {
            _checkMark->removeFromParent();
            _checkMark = nullptr;
        }
        break;
    case WeaponMgr::kObtained:
        // buildSlot may have left the slot without an icon; it is then made from the weapon's own
        // record. It has to happen before updateSlot, which only changes the visibility of an
        // existing icon.
        if (!_icons[slot]) {
            if (const EquipParam* record = ParamMgr::getInstance()->getEquip(weapon)) {
                _icons[slot] = Sprite::createWithSpriteFrameName(record->picName);
                if (_icons[slot]) {
                    _icons[slot]->setPositionVec(_slotPositions[slot]);
                    _root->addChildWithZ(_icons[slot], 2);
                }
            }
        }
        updateSlot(slot);
        break;
    default:
        break;
    }
}

// When a guide of kind 1 ends at step 3, points the next tip at the first slot. The slot's
// position is relative to _root, so it is converted to world coordinates.
void EquipLayer::onGuideEnd() {
    GameGuideLayer* guide = GameGuideLayer::getInstance();
    if (!guide) {
        return;
    }
    if (guide->getKind() == 1 && guide->getStep() == 3) {
        guide->showGuideTip(1, _root->convertToWorldSpace(_slotPositions[0]));
    }
}
