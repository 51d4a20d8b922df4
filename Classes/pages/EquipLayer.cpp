#include "pages/EquipLayer.h"

#include <cmath>
#include <string>

#include "2d/Sprite.h"
#include "base/Log.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"

using namespace tessel;

namespace {

struct AttributeRows {
    int count;
    int firstValue;   ///< A0..A3: the first value shown
    const char* icon; ///< null: the layout's own icon
};

AttributeRows rowsOf(int character) {
    switch (character) {
    case 0:
        return {1, 0, "mainui_shuxinicon_3.png"};
    case 1:
        return {3, 0, nullptr};
    case 3:
        return {1, 3, "mainui_shuxinicon_10.png"};
    default:
        return {1, 0, "mainui_shuxinicon_2.png"};
    }
}

} // namespace

EquipLayer* EquipLayer::create(int character) {
    auto* layer = new (std::nothrow) EquipLayer();
    if (layer && layer->initWithCharacter(character)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool EquipLayer::initWithCharacter(int character) {
    if (!Layer::init() || character < 0 || character >= WeaponMgr::kRoles) {
        log("weapon page: no page for character %d", character);
        return false;
    }
    _character = character;
    _layout = createLayoutNode("lyt/layer_0.lyt");
    if (!_layout) {
        return false;
    }
    addChild(_layout);
    Node* lower = findLayoutNode(_layout, "btn_0");
    Node* upper = findLayoutNode(_layout, "btn_5");
    _lowerRow = lower ? lower->getPosition() : Vec2(64, 63);
    _upperRow = upper ? upper->getPosition() : Vec2(64, 205);
    _marker = Sprite::createWithSpriteFrameName("wup_icon_select.png");
    if (_marker) {
        _marker->setVisible(false);
        _layout->addChildWithZ(_marker, 3);
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        updateSlot(slot);
    }
    updateActionButton();
    return true;
}

Vec2 EquipLayer::slotCentre(int slot) const {
    const Vec2 row = slot < 5 ? _lowerRow : _upperRow;
    return row + Vec2(kSlotWidth * static_cast<float>(slot % 5), 0.0f);
}

int EquipLayer::slotAt(const Vec2& local) const {
    const float left = _lowerRow.x - kSlotWidth / 2.0f;
    const int column = static_cast<int>(std::floor((local.x - left) / kSlotWidth));
    if (column < 0 || column > 4) {
        return -1;
    }
    if (std::fabs(local.y - _upperRow.y) < kSlotHeight / 2.0f) {
        return 5 + column;
    }
    if (std::fabs(local.y - _lowerRow.y) < kSlotHeight / 2.0f) {
        return column;
    }
    return -1;
}

void EquipLayer::touchBegan(const Vec2& location) {
    const int slot = slotAt(_layout->convertToNodeSpace(location));
    if (slot < 0) {
        return;
    }
    const int number = _character * WeaponMgr::kWeaponsPerRole + slot;
    const int weaponId = WeaponMgr::kFirstWeaponId + number;
    const SaveRecord& save = UserData::getInstance()->current();
    if (save.weaponPartsNum[number] < 1 && !WeaponMgr::getInstance()->isWeaponOwned(weaponId)) {
        return;
    }
    if (slot != _selected) {
        showWeapon(slot);
    }
}

void EquipLayer::showWeapon(int slot) {
    const int number = _character * WeaponMgr::kWeaponsPerRole + slot;
    const int weaponId = WeaponMgr::kFirstWeaponId + number;
    const SaveRecord& save = UserData::getInstance()->current();
    auto* name = findLayoutChild<ui::Text>(_layout, "text_title");
    auto* level = findLayoutChild<ui::Text>(_layout, "text_wenpon_lv");
    if (const EquipParam* weapon = ParamMgr::getInstance()->getEquip(weaponId)) {
        if (name) {
            name->setString(weapon->name);
        }
        if (auto* description = findLayoutChild<ui::Text>(_layout, "text_des")) {
            description->setString(weapon->description);
        }
    }
    if (level) {
        level->setString("LV." + std::to_string(save.weaponLv[number]));
        if (name) {
            const float right =
                name->getPosition().x + name->getContentSize().width * (1.0f - name->getAnchorPoint().x);
            level->setPositionX(right + 10.0f + level->getContentSize().width * level->getAnchorPoint().x);
        }
    }
    if (auto* rare = findLayoutChild<ui::Text>(_layout, "text_wenpon_rare")) {
        rare->setString(ResMgr::getInstance()->text("wenpon_lv_pos_" + std::to_string(slot)));
    }
    if (_marker) {
        _marker->setVisible(true);
        _marker->setPositionVec(slotCentre(slot));
    }
    WeaponMgr* weapons = WeaponMgr::getInstance();
    const bool owned = weapons->isWeaponOwned(weaponId);
    const bool equipped = weapons->isWeaponEquipped(_character, weaponId);
    if (Node* button = findLayoutNode(_layout, "btn_node/btn_ok")) {
        button->setVisible(owned && !equipped);
    }
    if (level) {
        level->setVisible(owned);
    }
    const AttributeRows rows = rowsOf(_character);
    for (int row = 0; row < 3; ++row) {
        Node* node = findLayoutNode(_layout, "attacknode_" + std::to_string(row));
        if (!node) {
            continue;
        }
        node->setVisible(row < rows.count);
        if (row >= rows.count) {
            continue;
        }
        if (auto* value = findLayoutChild<ui::TextAtlas>(node, "attack_next")) {
            value->setString(std::to_string(save.weaponAttack[number][rows.firstValue + row]));
        }
        if (rows.icon) {
            if (auto* icon = findLayoutChild<Sprite>(node, "mainui_shuxinicon_0_24")) {
                icon->setSpriteFrame(rows.icon);
            }
        }
    }
    _selected = slot;
}

void EquipLayer::updateSlot(int slot) {
    if (slot < 0 || slot >= kSlots) {
        return;
    }
    const int number = _character * WeaponMgr::kWeaponsPerRole + slot;
    if (!_slotPictures[slot]) {
        const std::string frame = "wup_itembg_" + std::to_string(WeaponMgr::getWeaponGrade(slot)) + ".png";
        _slotPictures[slot] = Sprite::createWithSpriteFrameName(frame);
        if (!_slotPictures[slot]) {
            return;
        }
        _slotPictures[slot]->setPositionVec(slotCentre(slot));
        _layout->addChildWithZ(_slotPictures[slot], 1);
    }
    // A weapon neither owned nor begun (no parts) shows dimmed.
    const bool known = WeaponMgr::getInstance()->isWeaponOwned(WeaponMgr::kFirstWeaponId + number) ||
                       UserData::getInstance()->current().weaponPartsNum[number] > 0;
    _slotPictures[slot]->setOpacity(known ? 255 : 100);
}

void EquipLayer::updateActionButton() {
    if (_selected >= 0) {
        showWeapon(_selected);
    }
}
