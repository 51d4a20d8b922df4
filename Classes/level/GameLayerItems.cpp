// The level screen's quick-use items, its combo counter and the dungeon target row.
#include <string>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Sprite.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "board/CrushLayer.h"
#include "board/EleIcon.h"
#include "board/ItemRoundState.h"
#include "board/WaitTouchState.h"
#include "data/BagMgr.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/ParamRecords.h"
#include "data/ResMgr.h"
#include "fight/FightMode.h"
#include "fight/Player.h"
#include "figures/GameArmtr.h"
#include "ground/AnalyticsBridge.h"
#include "level/GameLayer.h"
#include "level/RoundSceneListener.h"
#include "rewards/DayActivityMgr.h"
#include "rewards/MagPieMgr.h"
#include "ui/TextAtlas.h"
#include "widgets/ScreenAnchors.h"

namespace {

constexpr int kItemMagpieTask = 2;
constexpr int kItemDailyTask = 2;
constexpr int kHpSlot = 3;
// One above the types 0..3 that the search in applyItemEffect accepts, so an icon already changed
// is not picked a second time.
constexpr int kAnyColour = 4;
constexpr int kAnyColourTries = 20;
constexpr float kItemEffectSeconds = 2.0f;
constexpr int kItemEffectZOrder = 2;

constexpr int kComboZOrder = 10;
constexpr float kComboX = 550.0f;
constexpr float kComboDrop = 130.0f;
constexpr float kComboFadeSeconds = 2.0f;
constexpr float kComboPopScale = 1.3f;
constexpr float kComboPopSeconds = 0.2f;
constexpr int kComboPopTag = 456;

constexpr int kTargetZOrder = 3;
constexpr float kTargetX = 60.0f;
constexpr float kTargetDrop = 40.0f;
constexpr float kTargetIconX = 100.0f;
constexpr float kTargetIconStep = 80.0f;
constexpr float kTargetIconY = -35.0f;
constexpr float kTargetPulseSeconds = 0.2f;

/// The effect movement shown over the button for a shop item's effect kind; empty for no effect.
const char* itemMovement(int typeId) {
    // The case numbers must stay in step with those in applyItemEffect, which decides first: for a
    // kind it does not know, no movement is asked for.
    switch (typeId) {
    case 0:
        return "hongsegq";
    case 1:
        return "lvsegq";
    case 2:
        return "zisegq";
    case 3:
    case 4:
    case 5:
        return "xxsd";
    case 6:
    case 7:
        return "suijis";
    default:
        return "";
    }
}

} // namespace

// Checks everything before it touches the bag, so a refused tap costs nothing. After the checks
// the order is fixed: read the item and the button's place, empty the slot, apply the effect, then
// move the board to its item round.
void GameLayer::onItemButton(tessel::Ref* sender, tessel::ui::Widget::TouchEventType type) {
    if (type != tessel::ui::Widget::TouchEventType::ENDED) {
        return;
    }
    if (RoundSceneListener::current().outOfFight()) {
        return;
    }
    CrushLayer* board = CrushLayer::getInstance();
    if (!board || !board->isVisible()) {
        return;
    }
    // startMonsterTurn shows this overlay, so an item cannot be used once the time has run out.
    if (board->getOverlay() && board->getOverlay()->isVisible()) {
        return;
    }
    // Items are accepted only while the board waits for a touch; the state change below would
    // otherwise break into a swap or a fall still in progress.
    if (board->getStateMachine()->getCurrentState() != WaitTouchState::instance()) {
        return;
    }
    if (getFightMode() == kDungeonMode) {
        return;
    }
    if (isGuideFight()) {
        showMessageBox("guide_unable_item");
        return;
    }
    auto* button = dynamic_cast<tessel::ui::Widget*>(sender);
    // A sender that is no widget gives slot -1 and is turned away by the range test, so the button
    // can be used below without a null check.
    const int slot = button ? button->getTag() : -1;
    if (slot < 0 || slot >= BagMgr::kEquipSlots) {
        tessel::log("level: an item button without its slot was touched");
        return;
    }
    BagMgr* bag = BagMgr::getInstance();
    const int itemId = bag->getItem(BagMgr::kFirstEquipSlot + slot, 0);
    const ShopItemParam* record =
        itemId == BagMgr::kEmpty ? nullptr : ParamMgr::getInstance()->getShopItem(itemId);
    // The effect point is read before the button goes.
    const tessel::Vec2 position =
        convertToNodeSpace(button->convertToWorldSpace(button->getAnchorPointInPoints()));
    // The item is spent before its effect is known. An unknown kind or a missing shop record still
    // uses it up, and the board still changes state.
    bag->removeItem(BagMgr::kFirstEquipSlot + slot, 0);
    removeItemSlot(slot);
    if (BagMgr::getItemClass(itemId) == 0) {
        AnalyticsBridge::use(tessel::joinText("itemid_good_item_", itemId), 1, 0.0);
        if (MagPieMgr* magpie = MagPieMgr::getInstance()) {
            magpie->addTaskProgress(kItemMagpieTask, 1);
        }
    }
    if (record) {
        if (applyItemEffect(record->typeId, record->typeVal, position)) {
            playItemEffect(itemMovement(record->typeId), position);
        }
    } else {
        tessel::log("level: the used item %d has no shop record; it is spent with no effect", itemId);
    }
    // Comes after the effect, so that the item round begins on a board the item has already
    // changed.
    board->getStateMachine()->changeState(ItemRoundState::instance());
    if (DayActivityMgr* daily = DayActivityMgr::getInstance()) {
        daily->addProgressAndSave(kItemDailyTask, 1);
    }
}

// The result says whether the kind is known, not whether anything changed: with no party or no
// board a known kind still returns true, and its movement is played.
bool GameLayer::applyItemEffect(int typeId, int typeVal, const tessel::Vec2& position) {
    Player* party = Player::getInstance();
    switch (typeId) {
    case 0:
    case 1:
    case 2:
        if (party) {
            // Kind 0 heals, kind 1 adds defence and kind 2 does both with the full value: a kind 2
            // item of 50 gives 50 health and 50 defence.
            if (typeId != 1) {
                party->addHp(kHpSlot, float(typeVal));
                party->playBuffOnRoles(ANI_BUFF_HP, 0, 4);
            }
            if (typeId != 0) {
                party->addDef(float(typeVal));
                party->playBuffOnRoles(ANI_BUFF_DEF, 0, 4);
            }
        }
        return true;
    case 3:
    case 4:
    case 5:
        if (party) {
            // Kinds 3, 4 and 5 become 0, 1 and 2 here.
            party->breakSpecials(typeId - 3, typeVal, true, false, position);
        }
        return true;
    case 6:
        if (CrushLayer* board = CrushLayer::getInstance()) {
            // Picks random cells until one holds an icon of type 0..3, and gives up after 20 tries
            // so the loop must end. If half the cells fit, all 20 miss about once in a million
            // uses; the item is then spent without a change.
            for (int attempt = 0; attempt < kAnyColourTries; ++attempt) {
                const int row = randomInt(0, board::kRows - 1);
                const int col = randomInt(0, board::kColumns - 1);
                EleIcon* icon = board->getEleIcon(row, col);
                if (icon && icon->getType() >= 0 && icon->getType() <= 3) {
                    icon->changeType(kAnyColour, 0);
                    break;
                }
            }
        }
        return true;
    case 7:
        // startFight sets the rate to 1, so the effects add up within a fight: two of these items
        // make it 3.
        setExpRate(getExpRate() + 1);
        return true;
    default:
        tessel::log("level: item effect kind %d is unknown; the item is spent with no effect", typeId);
        return false;
    }
}

void GameLayer::playItemEffect(const std::string& movement, const tessel::Vec2& position) {
    GameArmtr* effect = GameArmtr::createItemEffect();
    if (!effect) {
        return;
    }
    effect->setPositionVec(position);
    addChildWithZ(effect, kItemEffectZOrder);
    effect->playAnimation(movement);
    // The effect removes itself after 2 seconds, however long its movement lasts, so no pointer to
    // it is kept.
    effect->runAction(tessel::Sequence::create(tessel::DelayTime::create(kItemEffectSeconds),
                                               tessel::RemoveSelf::create()));
}

void GameLayer::initComboNode() {
    _comboNode = tessel::Node::create();
    _comboNode->setPositionXY(kComboX, ScreenAnchors::top().y - kComboDrop);
    addChildWithZ(_comboNode, kComboZOrder);
    if (tessel::Sprite* back = tessel::Sprite::createWithSpriteFrameName("combo_bg.png")) {
        _comboNode->addChild(back);
    } else {
        tessel::log("level: no frame 'combo_bg.png'; the combo counter has no background");
    }
    // The cells, 50 wide and 70 high, are counted from the character '.', which makes '0' the
    // third cell. The starting text is replaced by the first addCombo.
    if (tessel::ui::TextAtlas* number =
            tessel::ui::TextAtlas::create("110", "fonts/num_combo.png", 50, 70, ".")) {
        // addCombo finds the widget again by this name, so both strings must stay the same.
        number->setName("combonum");
        // Anchored at its left edge, the number grows to the right as it gains digits.
        number->setAnchorPoint({0.0f, 0.5f});
        number->setPositionX(-65.0f);
        _comboNode->addChild(number);
    }
    _combo = 0;
    _comboNode->setVisible(false);
}

void GameLayer::addCombo() {
    // Keeps the count from before this hit. The first hit gives 0, so the counter stays hidden
    // although its text becomes 1; the second gives 1 and shows 2.
    const int before = _combo++;
    if (!_comboNode) {
        return;
    }
    // One hit of a turn is no combo: the counter shows from the second.
    if (before > 0) {
        _comboNode->setVisible(true);
        for (tessel::Node* child : _comboNode->getChildren()) {
            // Each hit starts the fade again from full opacity; a fade left running would go on
            // dimming the new number.
            child->stopAllActions();
            child->setOpacity(255);
            child->runAction(tessel::FadeOut::create(kComboFadeSeconds));
        }
    }
    if (auto* number = dynamic_cast<tessel::ui::TextAtlas*>(_comboNode->getChildByName("combonum"))) {
        number->setString(std::to_string(_combo));
        // Stopped by tag, because the same widget has just been given its fade, which must go on.
        number->stopActionByTag(kComboPopTag);
        number->setScale(kComboPopScale);
        tessel::Action* pop = tessel::ScaleTo::create(kComboPopSeconds, 1.0f);
        pop->setTag(kComboPopTag);
        number->runAction(pop);
    }
}

// Only the count goes back to 0; the number on screen is left to finish its fade.
void GameLayer::resetCombo() {
    _combo = 0;
}

// A second call keeps the existing row. The row stays hidden until setDungeonTargets fills it.
void GameLayer::initTargetNode() {
    if (_targetNode) {
        return;
    }
    _targetNode = tessel::Node::create();
    _targetNode->setPositionXY(kTargetX, ScreenAnchors::top().y - kTargetDrop);
    addChildWithZ(_targetNode, kTargetZOrder);
    if (tessel::Sprite* text = tessel::Sprite::createWithSpriteFrameName("dungeon_text_bs.png")) {
        text->setPositionY(20.0f);
        _targetNode->addChild(text);
    } else {
        tessel::log("level: no frame 'dungeon_text_bs.png'; the target row has no caption");
    }
    _targetNum = tessel::ui::TextAtlas::create("40", "fonts/dungeon_font_targetnum.png", 21, 32, ".");
    if (_targetNum) {
        _targetNum->setPositionY(-20.0f);
        _targetNode->addChild(_targetNum);
    }
    _targetNode->setVisible(false);
}

// Replaces the whole row. Icons and kinds are added in pairs, so the same index means the same
// target in both lists; updateDungeonTarget relies on that.
void GameLayer::setDungeonTargets(const std::vector<int>& kinds) {
    if (!_targetNode) {
        return;
    }
    _targetNode->setVisible(true);
    for (tessel::Node* icon : _targetIcons) {
        icon->removeFromParent();
    }
    _targetIcons.clear();
    _targetKinds.clear();
    for (size_t n = 0; n < kinds.size(); ++n) {
        tessel::Node* icon = RoundSceneListener::current().missionItem(kinds[n]);
        if (!icon) {
            continue;
        }
        // The place follows the position in the given list, so a kind without an icon leaves a
        // gap: if the second of three is missing, the others stand at 100 and 260.
        icon->setPositionXY(kTargetIconX + kTargetIconStep * float(n), kTargetIconY);
        _targetNode->addChild(icon);
        _targetIcons.push_back(icon);
        _targetKinds.push_back(kinds[n]);
    }
}

void GameLayer::setTargetNum(int movesLeft) {
    if (!_targetNum) {
        return;
    }
    // A pulse still running is cut short. The new one ends at scale 1.0 whatever the scale was, so
    // quick updates do not add up.
    _targetNum->stopAllActions();
    _targetNum->runAction(tessel::Sequence::create(tessel::ScaleTo::create(kTargetPulseSeconds, 1.1f),
                                                   tessel::ScaleTo::create(kTargetPulseSeconds, 1.0f)));
    _targetNum->setString(std::to_string(movesLeft));
}

// Updates the first icon of the kind and stops there; a kind that is not in the row is ignored.
void GameLayer::updateDungeonTarget(int kind, int progress, int goal) {
    for (size_t n = 0; n < _targetKinds.size(); ++n) {
        if (_targetKinds[n] != kind) {
            continue;
        }
        RoundSceneListener::current().showMissionProgress(_targetIcons[n], progress, goal);
        return;
    }
}

// The icons stay in the hidden row until the next setDungeonTargets replaces them.
void GameLayer::hideDungeonTargets() {
    if (_targetNode) {
        _targetNode->setVisible(false);
    }
}
